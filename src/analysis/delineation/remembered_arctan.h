// Extended-precision arctangent with a memory of the arguments it has seen.
//
// The delineation takes the angles of its chords and slopes as atan of a
// quotient of small integers, in extended precision: the same few thousand
// arguments come back again and again, lead after lead and cycle after
// cycle, and the extended-precision arctangent is slow.  RememberedArctan
// keeps the results of one thread's recent arguments in a small
// direct-mapped table keyed on the argument's bits and gives back the very
// value std::atan gave for them, so every angle stays bit for bit what the
// direct call computes.  The table only ever holds values of that pure
// function: what it remembers from one request cannot change the next
// request's answer.
#pragma once

namespace ecg {

// std::atan(x), bit for bit.
long double RememberedArctan(long double x);

}  // namespace ecg
