// Utilities of the request processor that the processing of a request does
// not call: the exception report text, removal of a folder tree, the
// exam-folder identity test against "Pacient.dta", the compact exam stamp,
// the ECG type of an item document, the library's notice text and the two
// halves of the conclusion HTML.  None of them touches the analysis.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "base/datetime.h"
#include "records/base64.h"
#include "service/processor.h"

namespace ecg {

// "Program exception! ", a line break, "Stacktrace:" and two line breaks;
// with an exception "Exception class: " + its dynamic class name and
// "Message: " + its message, each ending in a line break; then the readable
// form of the calling address and, for every frame of the current call
// stack, a line break and the frame's readable form.
std::string ExceptionReportText(const std::exception* exception);

// Removes the content of `folder` and, with `remove_folder`, the folder
// itself.  A real subfolder is emptied and removed by a nested call; every
// other entry, a symbolic link included, is removed as a link or file and is
// never followed.  `level` is only handed on to the nested calls.
// Answers false when the folder is not a real folder (missing, or a symbolic
// link), when a deletion fails and `stop_on_error` is on (the listing stops
// there and the folder stays), or when the folder cannot be removed;
// otherwise the outcome of the last deletion attempted (true for an empty
// folder).  Entries are visited in byte order of their names.
bool DeleteDirectoryTree(const std::string& folder, int32_t level, bool stop_on_error, bool remove_folder);

// True when folder + PathSeparator + "Pacient.dta", read as an INI file,
// holds in section "DB" the key "ObjectID" (integer, default 0) equal to the
// processor's ExamObjectId and the key "DB_Path" (text, default empty) equal
// to FormatExamStamp of the processor's ExamDateTime.  A missing or
// unreadable file reads as the defaults.
bool IsSameExamFolder(const TCGMProcessor& proc, const std::string& folder);

// Twelve digits: day, month, year modulo 100, hour, minute and second, two
// digits each.  A date-time outside the years 1..9999 (or not a number) is a
// DateConvertError.
std::string FormatExamStamp(const TCGMProcessor& proc, TDateTime stamp);

// The item document's "Type", or "TypeOrigin" when present and not empty,
// as a decimal 32-bit integer.  A missing "Type" is a JsonMemberError, a
// text that is not an integer a ConvertError.
int32_t ReadECGType(const TCGMProcessor& proc, const TByteArray& item);

// Two identical pass-through routines: the output becomes the given text.
void CopyResultText(const TCGMProcessor& proc, std::string& out, const std::string& text);
void CopyMessageText(const TCGMProcessor& proc, std::string& out, const std::string& text);
// A hook of the processor that has nothing to do.
void ProcessorIdle();

// The conclusion HTML in its two halves, as the envelope's payload joins
// them (results/html/conclusion_html.h): the measurements header of the
// current ECG, and the body from conclusion channels 0 and 2, which clears
// channel 0 as the payload's body does.
std::string MainParamsHtml(const TCGMProcessor& proc);
std::string TextResultHtml(const TCGMProcessor& proc);

// The library's notice text (UTF-8) and its base64 form, the content of the
// Java byte array built by GetAboutText.
const std::string& AboutNoticeText();
std::string AboutNoticeBase64();

}  // namespace ecg
