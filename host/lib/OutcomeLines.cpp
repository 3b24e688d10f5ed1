/*
 * Recovers the separate texts by walking both strings in step and starting a new text wherever the
 * log's CR LF meets the observer's LF.
 */
#include "OutcomeLines.h"

namespace quorunittesting {
namespace host {

std::vector<vaziduze::UTF16String> OutcomeLines::Split(std::u16string_view inLogLines,
                                                       std::u16string_view inObserved) {
    std::vector<vaziduze::UTF16String> texts(1);
    std::size_t log = 0;
    std::size_t observed = 0;
    while (log < inLogLines.size() && observed < inObserved.size()) {
        // Log "a\r\nb\nc" with observed "a\nb\nc" gives "a" and "b\nc".
        if (inObserved[observed] == u'\n' && inLogLines.compare(log, 2, u"\r\n") == 0) {
            texts.emplace_back();
            log += 2;
            ++observed;
        } else if (inLogLines[log] == inObserved[observed]) {
            texts.back().push_back(inLogLines[log]);
            ++log;
            ++observed;
        } else {
            break;
        }
    }
    // One string ending early counts as a mismatch too; two empty ones give one empty text.
    if (log != inLogLines.size() || observed != inObserved.size()) {
        return {vaziduze::UTF16String(inLogLines.data(), inLogLines.size())};
    }
    return texts;
}

} // namespace host
} // namespace quorunittesting
