// A case's outcome texts, told apart by its log (each a line with CR LF) and its observer text
// (joined by LF), whatever line breaks the texts hold themselves; and the worker's record that
// carries them to the session.
#include "OutcomeLines.h"
#include "WorkerProtocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorunittesting::host::OutcomeLines;
namespace protocol = quorunittesting::host::protocol;

TEST(OutcomeLines, SplitsWhereTheLogAndTheObserverTextDiffer) {
    const struct {
        const char* name;
        std::u16string log;
        std::u16string observed;
        std::vector<vaziduze::UTF16String> texts;
    } cases[] = {
        {"one", u"a", u"a", {u"a"}},
        {"empty", u"", u"", {u""}},
        {"three", u"a\r\nb\r\nc", u"a\nb\nc", {u"a", u"b", u"c"}},
        {"LF inside", u"a\nb\r\nc", u"a\nb\nc", {u"a\nb", u"c"}},
        {"CR LF inside", u"a\r\n\r\nb", u"a\r\n\nb", {u"a\r\n", u"b"}},
        {"lone CR before the end", u"a\r\r\nb", u"a\r\nb", {u"a\r", u"b"}},
        {"LF first", u"a\r\n\nb", u"a\n\nb", {u"a", u"\nb"}},
        // A log without its own lines (a quiet run) holds the observer's text as it is.
        {"no log of its own", u"a\nb", u"a\nb", {u"a\nb"}},
        {"no match", u"a\r\nb", u"a\nc", {u"a\r\nb"}},
        {"observer text longer", u"a", u"a\nb", {u"a"}},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(OutcomeLines::Split(example.log, example.observed), example.texts)
            << example.name;
    }
}

TEST(WorkerProtocol, AnEndedRecordCarriesEachRecordedFailure) {
    protocol::EndedRecord sent;
    sent.position = 7;
    sent.outcome = protocol::Outcome::Error;
    sent.qualifiedPath = u"root.A";
    sent.recorded = {u"first\r\nline", u"", u"third"};
    sent.text = u"class TestError!";
    std::string bytes;
    protocol::AppendEnded(bytes, sent);
    const std::string_view payload(bytes.data() + protocol::kHeaderSize,
                                   bytes.size() - protocol::kHeaderSize);
    protocol::EndedRecord received;
    ASSERT_TRUE(protocol::ParseEnded(payload, received));
    EXPECT_EQ(received.position, 7u);
    EXPECT_EQ(received.recorded, sent.recorded);
    EXPECT_EQ(received.text, sent.text);
    // Cut anywhere, or with a count of texts that cannot be there, it is refused.
    for (std::size_t size = 0; size < payload.size(); ++size) {
        EXPECT_FALSE(protocol::ParseEnded(payload.substr(0, size), received)) << size;
    }
    std::string inflated(payload);
    const std::size_t count = 26 + 4 + 2 * sent.qualifiedPath.size();
    inflated[count + 3] = '\x7f';
    EXPECT_FALSE(protocol::ParseEnded(inflated, received));
    // Each unit little-endian, whatever the machine's order.
    EXPECT_EQ(payload.substr(26, 8), std::string("\x06\0\0\0r\0o\0", 8));
}

// The session reads every record into the same one, to keep its buffers: nothing of an earlier
// record stays.
TEST(WorkerProtocol, AnEndedRecordReadOverAnotherKeepsNothingOfIt) {
    protocol::EndedRecord failed;
    failed.outcome = protocol::Outcome::Failure;
    failed.qualifiedPath = u"root.Suite.LongerName";
    failed.recorded = {u"a failure", u"another"};
    failed.text = u"the end";
    protocol::EndedRecord passed;
    passed.position = 1;
    passed.qualifiedPath = u"root.B";
    protocol::EndedRecord received;
    for (const protocol::EndedRecord* sent : {&failed, &passed}) {
        std::string bytes;
        protocol::AppendEnded(bytes, *sent);
        ASSERT_TRUE(
            protocol::ParseEnded(std::string_view(bytes).substr(protocol::kHeaderSize), received));
        EXPECT_EQ(received.position, sent->position);
        EXPECT_EQ(received.outcome, sent->outcome);
        EXPECT_EQ(received.qualifiedPath, sent->qualifiedPath);
        EXPECT_EQ(received.recorded, sent->recorded);
        EXPECT_EQ(received.text, sent->text);
    }
}

} // namespace
