#pragma once

#include <vaziduze/Strings.h>

#include <string_view>
#include <vector>

namespace quorunittesting {
namespace host {

// The outcome texts of a case, one by one, as the runner had them: its recorded failures, then
// what ended it. The runner writes them to the case's log each as a line with CR LF and tells
// the observer them joined by LF; a text may hold line breaks of its own, so neither alone
// says where one ends. Together they do: where the log has CR LF and the observer's text LF at
// the same place, one text ends; inside a text both hold the same units.
class OutcomeLines {
public:
    // inLogLines: the log's outcome lines without the last line end; inObserved: the observer's
    // text. When the two do not match so, the whole of inLogLines as one text.
    static std::vector<vaziduze::UTF16String> Split(std::u16string_view inLogLines,
                                                    std::u16string_view inObserved);
};

} // namespace host
} // namespace quorunittesting
