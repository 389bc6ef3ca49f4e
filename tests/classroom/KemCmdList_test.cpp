/*
 * Tests for TKemCmdList, which splits incoming text into complete elements and queues them. Feed
 * takes a caller's string, parses every complete element at its front and leaves the unparsed rest
 * in that string. Receive keeps the text inside the list and parses only when Pop asks for the
 * next element, and Recycle hands a popped element back. Both paths must agree with
 * ReferenceElementParser at every split point and chunk size, and both drop a pending head or body
 * that outgrows the bounds in TKemCmd.
 */
#include "classroom/KemCmdList.h"

#include "base/Base64.h"

#include "tests/support/ReferenceElementParser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Turns each element into its name, raw attribute text and raw body, so results compare field by
// field with the reference.
std::vector<ReferenceElement> PopAll(TKemCmdList& list) {
    std::vector<ReferenceElement> out;
    while (std::unique_ptr<TKemCmd> cmd = list.Pop())
        out.push_back({cmd->Name, std::string(cmd->AttrText()), std::string(cmd->Body())});
    return out;
}

// Known elements in the forms the console and the student program write.
const std::string kStream = std::string(R"(<Identify pc="UEMwMQ==" user="c2No" name="TfxsbGVy"/>)") +
                            "<Pong />" + R"(<Ping pingtime="MzA="/>)" + "<Info >YWJj</Info>" +
                            R"(<WriteFile to="eA==" pos="MA==">AAEC/w==</WriteFile>)" + "<BlockStatus />";
// Attribute text and body stay as they appear on the wire, without decoding, and self-closing
// elements have an empty body.
const std::vector<ReferenceElement> kStreamElements = {
    {"Identify", R"(pc="UEMwMQ==" user="c2No" name="TfxsbGVy")", ""},
    {"Pong", "", ""},
    {"Ping", R"(pingtime="MzA=")", ""},
    {"Info", "", "YWJj"},
    {"WriteFile", R"(to="eA==" pos="MA==")", "AAEC/w=="},
    {"BlockStatus", "", ""},
};

TEST(KemCmdList, ElementInThreePiecesCompletesWithTheLast) {
    TKemCmdList list;
    std::string buffer = "<Info ";
    // Feed returns how many elements it completed, and a head without its closing bracket
    // completes none.
    EXPECT_EQ(list.Feed(buffer), 0);
    buffer += ">YW";
    // Once the head is consumed, the buffer holds only the pending body, so this call still
    // completes nothing.
    EXPECT_EQ(list.Feed(buffer), 0);
    buffer += "Jj</Info>";
    EXPECT_EQ(list.Feed(buffer), 1);
    // A completed element takes its text out of the buffer.
    EXPECT_TRUE(buffer.empty());
    std::unique_ptr<TKemCmd> cmd = list.Pop();
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->Name, "Info");
    // GetBodyText decodes the base64 body, here YWJj to abc.
    EXPECT_EQ(cmd->GetBodyText(), "abc");
    EXPECT_FALSE(list.Pop());
}

TEST(KemCmdList, QueuesEveryCompleteElementInOrder) {
    TKemCmdList list;
    std::string buffer = R"(xyz<Ping pingtime="MzA="/><Pong /><Info >Y)";
    // The leading junk is dropped and two elements complete, while the unfinished third element
    // leaves only its body text Y behind.
    EXPECT_EQ(list.Feed(buffer), 2);
    EXPECT_EQ(buffer, "Y");
    std::unique_ptr<TKemCmd> first = list.Pop();
    std::unique_ptr<TKemCmd> second = list.Pop();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Name, "Ping");
    // GetAttrInt decodes the value before reading the number, so pingtime comes back as 30.
    EXPECT_EQ(first->GetAttrInt("pingtime", 0), 30);
    EXPECT_EQ(second->Name, "Pong");
    EXPECT_FALSE(list.Pop());
}

TEST(KemCmdList, EndTagIsCaseSensitive) {
    TKemCmdList list;
    std::string buffer = "<A>x</a>";
    // The end tag must match the name in case, so the lowercase one stays in the body while the
    // element waits.
    EXPECT_EQ(list.Feed(buffer), 0);
    EXPECT_EQ(buffer, "x</a>");
    buffer += "</A>";
    EXPECT_EQ(list.Feed(buffer), 1);
    // The lookalike end tag remains plain body text.
    EXPECT_EQ(list.Pop()->Body(), "x</a>");
}

TEST(KemCmdList, HeadWaitsUpToTheBound) {
    // kMaxPendingHead is the most text a head may hold while its closing bracket has not arrived.
    const size_t bound = TKemCmd::kMaxPendingHead;
    struct Case {
        const char* what;
        std::string input;
        std::string left;
    };
    // An opening bracket plus bound - 1 letters is exactly bound characters, the longest head that
    // may wait.
    const std::string atBound = "<" + std::string(bound - 1, 'a');
    // One letter more drops the pending head, and junk before the bracket is discarded first and
    // does not count. The later cases show which opening bracket survives when the text from an
    // earlier one exceeds the bound. A closing bracket in the same text completes the head however
    // long it is.
    const Case cases[] = {
        {"at the bound", atBound, atBound},
        {"one over drops the <", atBound + "a", ""},
        {"junk before it does not count", "xx" + atBound, atBound},
        {"a later < survives", "<" + std::string(100, 'a') + atBound, atBound},
        {"a later < that still leaves too much goes too", "<a<" + atBound, atBound},
        {"a > in the same text is still found", "<" + std::string(2 * bound, 'a') + " />", ""},
    };
    for (const Case& c : cases) {
        TKemCmdList list;
        std::string buffer = c.input;
        list.Feed(buffer);
        EXPECT_EQ(buffer, c.left) << c.what;
    }

    // The same bound when the head arrives piece by piece.
    TKemCmdList list;
    std::string buffer;
    // The head now grows in 512-character steps, and the assertion checks that nothing is dropped
    // while the total stays within the bound.
    for (size_t i = 0; i < bound; i += 512) {
        buffer += (i == 0 ? "<" + std::string(511, 'a') : std::string(512, 'a'));
        list.Feed(buffer);
        ASSERT_EQ(buffer.size(), i + 512);
    }
    // One letter past the bound empties the buffer and completes nothing.
    buffer += "a";
    EXPECT_EQ(list.Feed(buffer), 0);
    EXPECT_TRUE(buffer.empty());
    // After the drop, parsing resumes cleanly with the next element.
    buffer += "<Pong />";
    EXPECT_EQ(list.Feed(buffer), 1);
    EXPECT_EQ(list.Pop()->Name, "Pong");
    EXPECT_TRUE(buffer.empty());
}

TEST(KemCmdList, PendingBodyWaitsUpToTheBound) {
    const size_t bound = TKemCmd::kMaxPendingBody;
    TKemCmdList list;
    // The head completes at once, so only the body waits, growing in 4096-character steps.
    std::string buffer = "<A >";
    for (size_t sent = 0; sent < bound; sent += 4096) {
        buffer += std::string(4096, 'Q');
        EXPECT_EQ(list.Feed(buffer), 0);
    }
    // This holds only because the head has already left the buffer and kMaxPendingBody is a
    // multiple of 4096.
    EXPECT_EQ(buffer.size(), bound);
    buffer += "Q";
    EXPECT_EQ(list.Feed(buffer), 0);
    // One character over the bound abandons the element together with its body.
    EXPECT_TRUE(buffer.empty());

    // Parsing starts afresh with what arrives next.
    buffer = "QQ<Pong />";
    EXPECT_EQ(list.Feed(buffer), 1);
    EXPECT_EQ(list.Pop()->Name, "Pong");
}

TEST(KemCmdList, LargeBodyFedByteByByteCompletes) {
    // A 40 KiB body below the pending bound must complete even when it arrives one byte at a time.
    const std::string body(40 * 1024, 'Q');
    const std::string wire = "<WriteFile >" + body + "</WriteFile><Pong />";
    TKemCmdList list;
    std::string buffer;
    for (char c : wire) {
        buffer += c;
        list.Feed(buffer);
    }
    EXPECT_TRUE(buffer.empty());
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.Pop()->Body(), body);
    EXPECT_EQ(list.Pop()->Name, "Pong");
}

TEST(KemCmdList, ClearAbandonsQueuedAndPartlyParsedElements) {
    TKemCmdList list;
    std::string buffer = "<Pong /><Info >YW";
    EXPECT_EQ(list.Feed(buffer), 1);
    // Clear drops both the queued Pong and the half-read Info state.
    list.Clear();
    EXPECT_FALSE(list.Pop());
    // Without a pending body, Jj is junk before Ping.
    buffer = "Jj<Ping />";
    EXPECT_EQ(list.Feed(buffer), 1);
    EXPECT_EQ(list.Pop()->Name, "Ping");
}

TEST(KemCmdList, EverySplitPointGivesTheSameElements) {
    // Every cut from 0 to the full length splits kStream into two Feed calls, and the result must
    // not depend on where the split falls.
    for (size_t cut = 0; cut <= kStream.size(); ++cut) {
        TKemCmdList list;
        std::string buffer = kStream.substr(0, cut);
        list.Feed(buffer);
        buffer += kStream.substr(cut);
        list.Feed(buffer);
        EXPECT_TRUE(buffer.empty()) << cut;
        EXPECT_EQ(PopAll(list), kStreamElements) << cut;
    }

    TKemCmdList list;
    std::string buffer;
    std::vector<ReferenceElement> got;
    // Popping after every single character must still give the same elements in the same order.
    for (char c : kStream) {
        buffer += c;
        list.Feed(buffer);
        for (ReferenceElement& element : PopAll(list))
            got.push_back(std::move(element));
    }
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(got, kStreamElements);
}

// The server's path: the list keeps the text, hands out elements that view
// it, and parses only when asked for the next element.
std::vector<ReferenceElement> PopReceived(TKemCmdList& list, size_t limit = SIZE_MAX) {
    std::vector<ReferenceElement> out;
    // Stops after limit elements so the caller can leave later text unparsed, and copies each
    // element's texts out before Recycle returns it to the list.
    while (out.size() < limit) {
        std::unique_ptr<TKemCmd> cmd = list.Pop();
        if (!cmd)
            break;
        out.push_back({cmd->Name, std::string(cmd->AttrText()), std::string(cmd->Body())});
        list.Recycle(std::move(cmd));
    }
    return out;
}

TEST(KemCmdList, ReceivedTextGivesTheSameElementsAtEverySplitPoint) {
    for (size_t cut = 0; cut <= kStream.size(); ++cut) {
        TKemCmdList list;
        // Half the stream is received and drained, then the rest.
        list.Receive(std::string_view(kStream).substr(0, cut));
        std::vector<ReferenceElement> got = PopReceived(list);
        list.Receive(std::string_view(kStream).substr(cut));
        for (ReferenceElement& element : PopReceived(list))
            got.push_back(std::move(element));
        EXPECT_EQ(got, kStreamElements) << cut;
        // Pending counts the text the list still holds unparsed, and it must be zero once
        // everything has been popped.
        EXPECT_EQ(list.Pending(), 0u) << cut;
    }
}

// A connection that waits for the teacher takes no element for a while, and
// more text arrives meanwhile: nothing is lost, doubled or reordered, and an
// element queued before keeps its texts when the buffer moves.
TEST(KemCmdList, TextLeftUnparsedWhileWaitingAndQueuedElementsSurviveMoreText) {
    TKemCmdList list;
    std::string queuedText = R"(<Held who="YQ==">Ym9keQ==</Held>)";
    std::string held = queuedText;
    // An element queued by Feed sits ahead of all received text, so the first Pop returns it.
    list.Feed(held);
    ASSERT_EQ(list.Size(), 1u);
    list.Receive(kStream.substr(0, 30));
    // Only one element is taken, so the received part stays unparsed while more text arrives.
    std::vector<ReferenceElement> got = PopReceived(list, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "Held");
    list.Receive(kStream.substr(30));
    for (ReferenceElement& element : PopReceived(list))
        got.push_back(std::move(element));
    // Dropping the Held element leaves exactly the elements of kStream.
    got.erase(got.begin());
    EXPECT_EQ(got, kStreamElements);

    // Queued by Append while text was received: detached before it moves.
    TKemCmdList again;
    again.Receive(R"(<Q v="eHl6">Ym9keQ==</Q><Pong />)");
    std::unique_ptr<TKemCmd> first = again.Pop();
    ASSERT_TRUE(first);
    // The popped element goes back onto the queue through Append while it still views the list's
    // text.
    again.Append(std::move(first));
    // A large receive lets the list's text storage move, and the appended element must still give
    // its attribute and body.
    again.Receive(std::string(100000, ' '));
    std::unique_ptr<TKemCmd> kept = again.Pop();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->GetAttr("v"), "xyz");
    EXPECT_EQ(kept->GetBodyText(), "body");
}

TEST(KemCmdList, ReceivedElementsDecodeInPlaceAndRecycledOnesKeepNothing) {
    TKemCmd block;
    block.Name = "WriteFile";
    block.SetAttr("to", "Müller.txt");
    block.SetAttrInt("pos", 32768);
    const std::string bytes = std::string("\0\1\2\xff", 4) + std::string(5000, 'z');
    block.SetBodyBytes(bytes.data(), static_cast<int>(bytes.size()));
    TKemCmd bare;
    bare.Name = "Pong";
    // Two encoded byte blocks with a bare Pong between them.
    const std::string wire = block.GetText() + bare.GetText() + block.GetText();

    TKemCmdList list;
    // The head in one read, the body in pieces.
    list.Receive(std::string_view(wire).substr(0, 20));
    EXPECT_FALSE(list.Pop());
    // The next 3000 characters still end inside the body of more than 5000 bytes, so again nothing
    // completes.
    list.Receive(std::string_view(wire).substr(20, 3000));
    EXPECT_FALSE(list.Pop());
    list.Receive(std::string_view(wire).substr(3020));
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<TKemCmd> cmd = list.Pop();
        ASSERT_TRUE(cmd) << i;
        // length goes in as the buffer's capacity and comes back as the number of bytes decoded.
        std::vector<unsigned char> buffer(65536);
        int length = static_cast<int>(buffer.size());
        if (i == 1) {
            EXPECT_EQ(cmd->Name, "Pong");
            EXPECT_FALSE(cmd->HasAttr("to"));
            // A bodiless element decodes to zero bytes and returns 0.
            EXPECT_EQ(cmd->GetBodyBytes(buffer.data(), length), 0);
            EXPECT_EQ(length, 0);
        } else {
            EXPECT_EQ(cmd->GetAttr("to"), "Müller.txt");
            EXPECT_EQ(cmd->GetAttrInt64("pos", -1), 32768);
            EXPECT_EQ(cmd->GetBodyBytes(buffer.data(), length), TBase64::kComplete);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(length)), bytes);
            // A copy owns its texts.
            const TKemCmd copy(*cmd);
            EXPECT_EQ(copy.GetText(), block.GetText());
        }
        // The Pong at index 1 reuses a recycled element, and its missing to attribute shows that
        // recycled elements keep nothing.
        list.Recycle(std::move(cmd));
    }
    EXPECT_FALSE(list.Pop());
}

// Streams of pieces that stress every rule (junk, bodiless and nameless
// heads, lookalike end tags, names containing "<" and "/", runs long enough to
// reach both bounds), cut into random chunks; after every chunk the parser
// must hold the elements and the leftover text that the plain reading of the
// rules gives.
TEST(KemCmdList, RandomChunksMatchThePlainReadingOfTheRules) {
    // Valid elements, junk, lone brackets, lookalike end tags, nameless heads and runs long enough
    // to hit the head and body bounds.
    const std::vector<std::string> pieces = {
        "<Pong />", "<Info >YWJj</Info>", R"(<Ping pingtime="MzA="/>)", "junk", "<", ">", "/", "/>", " ", "\r\n",
        "</Info>", "</info>", "</In", "fo>", "<x</x >", "</x</x", "</x</x>", "<A/>", "<A>", "</A>", "< />", "<>",
        "<\tB  c=\"d e\" >", "</B>", "QQ==", std::string(3000, 'a'), std::string(20000, 'Q'),
        "<" + std::string(9000, 'n'), "<" + std::string(9000, 'n') + ">",
    };
    // A fixed seed keeps every round reproducible.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        // Tiny chunks or large ones; the reference rescans everything on
        // every call, so tiny chunks get no body-sized pieces.
        const bool trickle = random() % 2 == 0;
        const size_t maxChunk = trickle ? 8 : 70000;
        std::string stream;
        const int count = std::uniform_int_distribution<int>(1, 40)(random);
        for (int i = 0; i < count; ++i) {
            size_t index = std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random);
            const size_t size = pieces[index].size();
            // Pieces over 1000 characters survive only one time in four, and trickle rounds never
            // keep ones over 10000; any other draw becomes the Pong piece.
            if ((size > 1000 && random() % 4 != 0) || (trickle && size > 10000))
                index = 0;
            stream += pieces[index];
        }

        TKemCmdList list;
        TKemCmdList received;
        ReferenceElementParser reference;
        std::string buffer;
        std::string referenceBuffer;
        std::vector<ReferenceElement> got;
        std::vector<ReferenceElement> gotReceived;
        size_t pos = 0;
        while (pos < stream.size()) {
            const size_t chunk = std::uniform_int_distribution<size_t>(1, maxChunk)(random);
            const std::string part = stream.substr(pos, chunk);
            pos += part.size();
            buffer += part;
            referenceBuffer += part;
            // The same chunk goes through Feed, Receive and the reference. Feed's leftover buffer
            // must equal the reference's, and Receive's pending count must equal its length.
            list.Feed(buffer);
            received.Receive(part);
            reference.Feed(referenceBuffer);
            ASSERT_EQ(buffer, referenceBuffer) << "round " << round << " at " << pos;
            for (ReferenceElement& element : PopAll(list))
                got.push_back(std::move(element));
            for (ReferenceElement& element : PopReceived(received))
                gotReceived.push_back(std::move(element));
            ASSERT_EQ(received.Pending(), referenceBuffer.size()) << "round " << round << " at " << pos;
        }
        ASSERT_EQ(got, reference.elements) << "round " << round;
        ASSERT_EQ(gotReceived, reference.elements) << "round " << round;
    }
}

}  // namespace
