/*
 * Checks at descriptor level what the process-wide output and error streams, ThrowError and
 * BreakAfterContractDialog write as UTF-8 bytes. A test points descriptor 1 or 2 at a temporary
 * file, writes, flushes where the stream buffers, and compares the bytes read back. Text still
 * buffered when the capture ends would miss the file, so flushing comes before Captured. The exit
 * test uses a forked child and a pipe instead, because there the process end does the flushing.
 */
#include "Descriptors.h"
#include "Utf16.h"

#include <vaziduze/Config.h>
#include <vaziduze/Debug.h>
#include <vaziduze/Streams.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

using vaziduze::UTF16OutputStream;
using vaziduze::UTF16String;
namespace streams = vaziduze::utility::streams;

// U+FFFD in UTF-8, the expected output for a surrogate without its partner.
const std::string kReplacement = "\xEF\xBF\xBD";

using testsupport::ReadAll;

// Sends one file descriptor to a temporary file until Captured, which restores the descriptor and
// returns what reached the file.
class DescriptorCapture {
public:
    explicit DescriptorCapture(int inDescriptor)
        : descriptor(inDescriptor), file(std::tmpfile()), saved(::dup(inDescriptor)) {
        // Empties the C output buffers while the descriptor still leads to its old target, so
        // earlier text does not land in the capture.
        std::fflush(nullptr);
        ::dup2(::fileno(file), descriptor);
    }
    // A copy would restore the same saved descriptor and close the same file a second time.
    DescriptorCapture(const DescriptorCapture&) = delete;
    DescriptorCapture& operator=(const DescriptorCapture&) = delete;
    ~DescriptorCapture() {
        Restore();
        std::fclose(file);
    }

    std::string Captured() {
        Restore();
        // The duplicate shares its file offset with the original, which stands at the end after
        // the writes, hence the rewind before reading. Closing the duplicate leaves the file open
        // for the destructor.
        const int reader = ::dup(::fileno(file));
        ::lseek(reader, 0, SEEK_SET);
        std::string bytes = ReadAll(reader);
        ::close(reader);
        return bytes;
    }

private:
    void Restore() {
        // Captured and the destructor both come here; the -1 set below makes the second call do
        // nothing.
        if (saved >= 0) {
            ::dup2(saved, descriptor);
            ::close(saved);
            saved = -1;
        }
    }

    int descriptor;
    std::FILE* file;
    // Duplicate of the descriptor's original target, or -1 once that has been put back.
    int saved;
};

TEST(UTF16Out, FlushHandsUTF8ToStandardOutput) {
    DescriptorCapture capture(1);
    streams::UTF16Out() << u"caf\u00E9 \u20AC " << 42 << u" \U0001F600";
    streams::UTF16Out().flush();
    EXPECT_EQ(capture.Captured(), "caf\xC3\xA9 \xE2\x82\xAC 42 \xF0\x9F\x98\x80");
}

TEST(UTF16Out, KeepsASurrogatePairSplitAcrossTwoWritesWhole) {
    DescriptorCapture capture(1);
    UTF16OutputStream& out = streams::UTF16Out();
    out << u'\xD83D';
    // The flush falls between the halves of U+1F600. The stream must hold the high half back here;
    // replacing it at once would give two replacement characters instead of one four-byte
    // sequence.
    out.flush();
    out << u'\xDE00' << vaziduze::flush;
    EXPECT_EQ(capture.Captured(), "\xF0\x9F\x98\x80");
}

TEST(UTF16Out, ReplacesLoneSurrogatesAndKeepsWhatFollows) {
    DescriptorCapture capture(1);
    UTF16OutputStream& out = streams::UTF16Out();
    // The literals are split because a hex escape takes every hex digit after it, so a following b
    // or c would be read as part of the number. In the last one the first D83D is followed by
    // another high surrogate and is replaced, while the second pairs with DE00.
    out << u"a\xDE00" << u"b\xD83D" << u"c\xD83D\xD83D\xDE00" << vaziduze::flush;
    EXPECT_EQ(capture.Captured(),
              "a" + kReplacement + "b" + kReplacement + "c" + kReplacement + "\xF0\x9F\x98\x80");
}

TEST(UTF16Out, WritesTextLongerThanItsBufferCompletely) {
    UTF16String text;
    std::string expected;
    // 10000 euro signs of three bytes and 20000 letters of one byte make 50000 bytes. The mix lets
    // a buffer boundary fall inside a character, where a lost or doubled byte would show.
    for (int index = 0; index < 30000; ++index) {
        text += index % 3 == 0 ? u'\u20AC' : u'a';
        expected += index % 3 == 0 ? "\xE2\x82\xAC" : "a";
    }
    DescriptorCapture capture(1);
    streams::UTF16Out() << text << vaziduze::flush;
    EXPECT_EQ(capture.Captured(), expected);
}

// Windows has no fork(): tests/windows runs a child program that checks the same there.
#if !defined(_WIN32)
TEST(UTF16Out, TextWrittenBeforeExitReachesStandardOutput) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The child inherits a copy of unwritten C output and would write it into the pipe at exit.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        // Neither is flushed: what is buffered, a lone surrogate at the end included, is handed
        // over when the process exits.
        streams::UTF16Out() << u"unflushed \xD83D";
        // std::exit runs the static destructors and exit handlers; _exit would skip them and lose
        // the buffered text.
        std::exit(0);
    }
    ::close(pipeEnds[1]);
    // The parent's write end is closed first, since a pipe reports its end only after every write
    // end is closed. Reading before waitpid keeps the child from blocking on a full pipe.
    const std::string captured = ReadAll(pipeEnds[0]);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(captured, "unflushed " + kReplacement);
}
#endif

TEST(UTF16Err, FlushHandsUTF8ToStandardError) {
    DescriptorCapture capture(2);
    streams::UTF16Err() << "error " << -1 << u" \u00E9" << vaziduze::flush;
    EXPECT_EQ(capture.Captured(), "error -1 \xC3\xA9");
}

// With the throw argument false, the text after the equals sign goes out followed by CR LF,
// without its key.
TEST(ThrowError, WithoutThrowingWritesTheDefaultTextOnStandardErrorAndReturns) {
    DescriptorCapture capture(2);
    const vaziduze::config::ReplacementValue none;
    vaziduze::config::ThrowError(0, "some.key=Something went wrong", 105, 25, false, none, none,
                                 none, none);
    EXPECT_EQ(capture.Captured(), "Something went wrong\r\n");
}

TEST(BreakAfterContractDialog, ByDefaultWritesOneLineOnStandardErrorAndAsksToBreak) {
    DescriptorCapture capture(2);
    EXPECT_TRUE(vaziduze::debug::BreakAfterContractDialog("x != nullptr", "file.cpp", 12));
    EXPECT_EQ(capture.Captured(), "Contract violation: x != nullptr (file file.cpp, line 12)\r\n");
}

} // namespace
