// The conclusion code lists: the codes of the selected statements in the
// forms the answer documents carry.
//
// Steps:
//   dotted codes      the dotted classification codes of the selected
//                     statements, refined by finding flags and walls
//   two-digit codes   the two-digit codes of the selected statements, sorted
//   fixed-order list  the codes 01..30 in their fixed order
#pragma once
