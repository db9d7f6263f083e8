// The line protocol of the conclusion channels: how the writers of a
// conclusion mark its structure and how the result builders read it back.
//
// A channel (base/conclusion_store.h) is a list of lines of three kinds:
//   marker  the decimal digits of one small integer alone on a line
//   blank   the empty line; every reader skips it
//   text    anything else, built from pieces and ended by ConclWriteLn
// A marker written onto a line that still holds text would be glued to that
// text and read as text, so a writer ends its open line before every marker
// (ConclWriteMarker does; the mark operations ConclWriteTrue and
// ConclWriteFalse end the line themselves and may leave a blank before the
// marker).
//
// Channel 0 (the conclusion of one ECG, with the comparison to the earlier
// ECG):
//   "1"   a finding follows: start of every interpretation and of every
//         statement block, after " Норма ", before the reciprocal-change
//         line, after the interval-change line of the comparison
//   "0"   the lines that follow belong to the finding above (explanations);
//         after a statement's text line and after the comparison header
//   "2"   the next line is a status line ("Отказ", " Норма ", " Cito")
//   "3"   a section starts; with the heading "Исключить" the findings to
//         exclude follow
//   "7"   the comparison with the earlier ECG has ended; in the comparison
//         of a paced rhythm it also ends the heading's block, before the
//         rate lines
//   "8"   the interval-change block of the comparison follows
//   "9"   end of the main conclusion; statements advising an additional
//         recording follow
//   "10"  the closing referral line follows
//
// Channel 2 (the recommendations of a series step):
//   "1"        opens a finding block
//   "0", "3"   divide the lines of a block; "3" also opens the channel and
//              stands for the urgency grades 0..2
//   "9"        divides the findings part from the urgency part
//   "11".."15" the urgency grade 3..7 of the recommendation line that follows
//
// Readers:
//   ClassifyShortMarkerLine  the HTML composer: a line of at most two bytes
//                            is a marker when it converts to an integer and
//                            is dropped otherwise; longer lines are text
//   ClassifyTrimmedLine      the JSON and XML builders: the line trimmed of
//                            blanks; empty is blank, an integer is a marker,
//                            the rest is text
//   ConclReadLines           the lines of a channel as a list
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ecg {

namespace concl_marker {
// Channel 0.
inline constexpr int kExplanation = 0;       // explanation lines of the finding above follow
inline constexpr int kFinding = 1;           // a finding text follows
inline constexpr int kStatus = 2;            // a status line follows (refusal, norm, urgency)
inline constexpr int kSection = 3;           // a section starts
inline constexpr int kComparisonEnd = 7;     // the comparison has ended; main text resumes
inline constexpr int kComparisonDetails = 8; // the interval-change block of the comparison follows
inline constexpr int kMainEnd = 9;           // end of the main conclusion
inline constexpr int kReferral = 10;         // the closing referral line follows
// Channel 2: kFinding opens a block, kExplanation and kSection divide it,
// kSection also stands for the grades 0..2, kMainEnd divides the findings
// from the urgency part.
inline constexpr int kUrgencyGrade3 = 11;    // "11".."15": urgency grades 3..7
inline constexpr int kUrgencyGrade7 = 15;
}  // namespace concl_marker

// Highest urgency grade of a recommendation.
inline constexpr int kHighestUrgencyGrade = 7;

// The marker of an urgency grade in channel 2: "3" for grades 0..2, "11"
// to "15" for grades 3..7.  A grade outside 0..7 is a RangeError.
int UrgencyMarker(int grade);

// The text of a marker line.
std::string MarkerLine(int marker);

// Ends the channel's open line when it still holds text; an ended line (or
// an empty channel) is left as it is.
void ConclEndLine(int channel);

// Writes a marker as a line of its own: ends the open text line first, then
// the marker's digits and a line end.
void ConclWriteMarker(int channel, int marker);

// The lines of a channel, as the store holds them.
std::vector<std::string> ConclReadLines(int channel);

// The integer that a line converts to: an optional sign and decimal digits,
// nothing else, within the 32-bit range.  False for anything else.
bool LineToInteger(std::string_view line, int& value);

enum class LineKind { kBlank, kMarker, kText };

struct ClassifiedLine {
    LineKind kind = LineKind::kBlank;
    int marker = 0;              // the value of a marker
    std::string_view text;       // the text of a text line
};

// The HTML composer's reading: a line of at most two bytes is a marker when
// it converts to an integer and is dropped (kBlank) otherwise; a longer line
// is text as it stands, even when it holds digits only.
ClassifiedLine ClassifyShortMarkerLine(std::string_view line);

// The JSON and XML builders' reading: the line trimmed of blanks and control
// characters at both ends; nothing left is kBlank, an integer is a marker,
// the rest is text (the trimmed text).
ClassifiedLine ClassifyTrimmedLine(std::string_view line);

}  // namespace ecg
