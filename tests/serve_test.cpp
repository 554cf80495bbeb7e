// brisca --serve in-process: JSON-RPC lines in, replies out. What the tools
// show must be what a console run directly shows for the same frames and
// buttons; every bad line gets its error and the server goes on; nothing
// but replies reaches the output.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console/console.h"
#include "host/png_codec.h"
#include "shell/serve.h"
#include "shell/serve_args.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A direct console has to run its frames as the server does, since the tests compare the two byte
// for byte. The picture is drawn; sound and conversion stay off.
constexpr FrameOptions ServedFrame{.draw = true, .sound = false, .convert = false};

// An id-less message; a request with `id`.
std::string Note(const std::string& method, const json& params = json::object()) {
    // One message takes one line: dump writes no line breaks of its own here, and the added
    // newline ends the message.
    return json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump() + "\n";
}
std::string Ask(int id, const std::string& method, const json& params = json::object()) {
    return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump() + "\n";
}
// The same tools answer in two forms. Named as the method, through Ask, a tool gives its bare
// result or a JSON-RPC error; through tools/call it gives a content list and an isError flag.
std::string Call(int id, const std::string& tool, const json& args = json::object()) {
    return Ask(id, "tools/call", {{"name", tool}, {"arguments", args}});
}

// Comparing the two contains results with != asks for exactly one of result and error. With three
// members found, a size of 3 leaves no room for extra ones.
bool IsReply(const json& r) {
    return r.is_object() && r.value("jsonrpc", "") == "2.0" && r.contains("id") &&
           (r.contains("result") != r.contains("error")) && r.size() == 3;
}

struct Served {
    int status = -1;
    std::vector<json> replies;  // one a line
    std::string log;
};

// Runs a server over `input`; every output line must be one JSON-RPC reply
// or a batch of them.
Served Serve(const std::string& image, const std::string& input) {
    // The whole input is there from the start, and the server returns once it has run out, so no
    // test has to stop it.
    std::istringstream in(input);
    std::ostringstream out, log;
    Served s;
    s.status = RunServer(image, in, out, log);
    s.log = log.str();
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a line that is not JSON comes back as a discarded value and fails
        // the check below with its text. An empty output line fails the same way. A batch reply is
        // kept as one array, so it counts as one entry in replies.
        json reply = json::parse(line, nullptr, false);
        EXPECT_FALSE(reply.is_discarded()) << "not JSON on the output: " << line;
        if (reply.is_array())
            for (const json& each : reply) EXPECT_TRUE(IsReply(each)) << line;
        else
            EXPECT_TRUE(IsReply(reply)) << line;
        s.replies.push_back(std::move(reply));
    }
    return s;
}

// The cartridge copied into `dir`: the console writes beside its image.
std::string CopyCart(const test::TempDir& dir, const std::string& name) {
    const fs::path copy = dir / (name + ".nes");
    // The copy throws when its target exists, so a directory can take each cartridge once.
    fs::copy_file(test::CartPath(name), copy);
    return copy.string();
}

// A console run directly, as the server runs its own.
ConsolePtr DirectConsole(const std::string& name) {
    ConsolePtr c = MakeConsole();
    SetPictureLinesKept(*c, true);
    const std::vector<uint8_t> image = test::ReadFile(test::CartPath(name));
    EXPECT_TRUE(LoadImageMemory(*c, image.data(), image.size()));
    return c;
}

// The buttons are set once, before the first frame, and no call changes them between frames. The
// masks have one bit for each button: A is 0x01, B 0x02, Start 0x08, Up 0x10 and Right 0x80.
void RunDirect(Console& c, int frames, uint8_t pad1, uint8_t pad2 = 0) {
    SetConsoleButtons(c, pad1, pad2);
    for (int i = 0; i < frames; ++i) RunConsoleFrame(c, ServedFrame);
}

// The address is cut to 16 bits, so a range that runs past 0xFFFF goes on at 0. The array can be
// compared directly with the bytes in a reply.
json Peek(const Console& c, uint16_t address, int length) {
    json bytes = json::array();
    for (int i = 0; i < length; ++i) bytes.push_back(PeekConsole(c, static_cast<uint16_t>(address + i)));
    return bytes;
}

// Returns a reference into the reply, which must outlive its use. On a reply that holds an error
// instead of a result, at throws.
const json& Text(const json& reply) { return reply.at("result").at("content").back().at("text"); }

class Serving : public testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(Serving, AnAgentStepsAndReadsWhatADirectConsoleHolds) {
    const std::string image = CopyCart(dir, "program_probe");
    // The ten requests have the ids 1 to 10 and the notification gets no reply, so the answer to
    // id n is replies[n - 1]. The buttons of a step hold for that step alone, while press keeps B
    // down until release: 0x10 on top of B makes 0x12.
    const std::string input = Ask(1, "initialize", {{"protocolVersion", "2025-06-18"}, {"capabilities", json::object()}}) +
                              Note("notifications/initialized") + Ask(2, "tools/list") +
                              Call(3, "step", {{"frames", 30}, {"buttons", {"A", "Right"}}}) +
                              Call(4, "press", {{"buttons", {"B"}}}) +
                              Call(5, "step", {{"frames", 5}, {"buttons", 0x10}}) +  // Up, on top of B
                              Call(6, "release") + Call(7, "step", {{"frames", 3}}) +
                              Call(8, "read_memory", {{"address", "$0300"}, {"length", 3}}) +
                              Ask(9, "read_memory", {{"address", 0x400}, {"length", 40}}) + Ask(10, "ping");
    const Served s = Serve(image, input);
    EXPECT_EQ(s.status, 0) << s.log;
    ASSERT_EQ(s.replies.size(), 10u);  // the notification has none

    const json& init = s.replies[0].at("result");
    EXPECT_EQ(init.at("protocolVersion"), "2025-06-18");
    EXPECT_EQ(init.at("capabilities"), (json{{"tools", json::object()}}));
    EXPECT_EQ(init.at("serverInfo"), (json{{"name", "brisca"}, {"version", "0.1.0"}}));

    std::vector<std::string> names;
    for (const json& tool : s.replies[1].at("result").at("tools")) {
        names.push_back(tool.at("name"));
        EXPECT_FALSE(tool.at("description").get<std::string>().empty());
        EXPECT_EQ(tool.at("inputSchema").at("type"), "object") << tool.at("name");
    }
    // Looks for each name in the list the server gave, so further tools do not fail the test.
    for (const char* expected : {"step", "press", "release", "read_memory", "write_memory", "save_state",
                                 "load_state", "screenshot", "reset", "load_image", "info"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

    EXPECT_EQ(s.replies[2].at("result").at("isError"), false);
    EXPECT_EQ(Text(s.replies[2]), "{\"frame\":30}");

    ConsolePtr direct = DirectConsole("program_probe");
    // These three runs repeat the served steps: A with Right, then B with Up, then no button.
    RunDirect(*direct, 30, 0x81);
    RunDirect(*direct, 5, 0x12);
    RunDirect(*direct, 3, 0);
    const json frames = Peek(*direct, 0x300, 3);
    char dump[64];
    std::snprintf(dump, sizeof dump, "$0300: %02X %02X %02X", frames[0].get<int>(), frames[1].get<int>(),
                  frames[2].get<int>());
    EXPECT_EQ(Text(s.replies[7]), dump);
    // 30 + 5 + 3 frames make 38, and $0300 counts frames. The bound keeps the comparisons from
    // passing on two consoles that stand still.
    EXPECT_GE(frames[0], 36);
    EXPECT_EQ(s.replies[8].at("result").at("bytes"), Peek(*direct, 0x400, 40));
    EXPECT_EQ(s.replies[9].at("result"), json::object());
}

TEST_F(Serving, AnUnknownProtocolVersionGetsTheOldestServed) {
    const Served s = Serve(CopyCart(dir, "program_probe"), Ask(1, "initialize", {{"protocolVersion", "1999-01-01"}}));
    ASSERT_EQ(s.replies.size(), 1u);
    EXPECT_EQ(s.replies[0].at("result").at("protocolVersion"), "2024-11-05");
}

TEST_F(Serving, StepReadsMemoryAfterItsLastFrame) {
    const Served s = Serve(CopyCart(dir, "program_probe"),
                           Ask(1, "step", {{"frames", 12}, {"buttons", {"start"}}, {"read", {{"address", "0x0400"}, {"length", 16}}}}));
    ASSERT_EQ(s.replies.size(), 1u);
    ConsolePtr direct = DirectConsole("program_probe");
    RunDirect(*direct, 12, 0x08);
    // The whole result is compared, so an extra member would fail too. The mask 0x08 is Start,
    // which the request names in lower case.
    EXPECT_EQ(s.replies[0].at("result"), (json{{"frame", 12}, {"bytes", Peek(*direct, 0x400, 16)}}));
}

TEST_F(Serving, TheScreenshotIsTheDirectConsolesPicture) {
    // Ids 2 and 3 ask for the same picture, first in the plain form and then in the tool form. No
    // frame runs between them, so their PNG data must be equal.
    const Served s = Serve(CopyCart(dir, "picture_tiles"),
                           Ask(1, "step", {{"frames", 10}}) + Ask(2, "screenshot") + Call(3, "screenshot"));
    ASSERT_EQ(s.replies.size(), 3u);
    const json& plain = s.replies[1].at("result");
    EXPECT_EQ(plain.at("width"), 256);
    EXPECT_EQ(plain.at("height"), 240);
    std::vector<uint8_t> png;
    ASSERT_TRUE(DecodeBase64(plain.at("png"), png));
    const DecodedPng picture = DecodePngRgb(png);
    ASSERT_TRUE(picture.ok) << picture.error;
    EXPECT_EQ(picture.width, 256);
    EXPECT_EQ(picture.height, 240);

    ConsolePtr direct = DirectConsole("picture_tiles");
    RunDirect(*direct, 10, 0);
    std::vector<uint8_t> rgb(256 * 240 * 3);
    ConsolePictureRgb(*direct, rgb.data());
    // PNG loses nothing, so all 256 * 240 * 3 = 184320 bytes have to agree.
    EXPECT_EQ(picture.rgb, rgb);
    // Not one colour all over: the tiles are there.
    std::set<std::vector<uint8_t>> colours;
    for (size_t i = 0; i < rgb.size(); i += 3) colours.insert({rgb[i], rgb[i + 1], rgb[i + 2]});
    EXPECT_GE(colours.size(), 4u);

    const json& content = s.replies[2].at("result").at("content");
    EXPECT_EQ(content[0].at("type"), "image");
    EXPECT_EQ(content[0].at("mimeType"), "image/png");
    EXPECT_EQ(content[0].at("data"), plain.at("png"));
}

TEST_F(Serving, StatesReplayExactly) {
    // The read covers 0x800 bytes, the whole console RAM, so the two runs are compared on all of
    // it. The game goes to frame 20, where it is saved, on to 60, back to 20 and to 60 again.
    const json run = {{"frames", 40}, {"buttons", {"Left", "B"}}, {"read", {{"address", 0}, {"length", 0x800}}}};
    const Served s = Serve(CopyCart(dir, "program_probe"),
                           Ask(1, "step", {{"frames", 20}}) + Ask(2, "save_state", {{"slot", "a"}, {"export", true}}) +
                               Ask(3, "step", run) + Ask(4, "load_state", {{"slot", "a"}}) + Ask(5, "step", run));
    ASSERT_EQ(s.replies.size(), 5u);
    EXPECT_EQ(s.replies[1].at("result").at("frame"), 20);
    EXPECT_EQ(s.replies[3].at("result"), (json{{"slot", "a"}, {"frame", 20}}));
    EXPECT_EQ(s.replies[2].at("result"), s.replies[4].at("result"));
    // The frame count at $0300 went on from the slot's.
    EXPECT_GT(s.replies[4].at("result").at("bytes")[0x300], 40);

    // The exported state loads in a server of its own and replays the same.
    const std::string data = s.replies[1].at("result").at("data");
    test::TempDir other;
    // This server has run no frame and has never seen slot a, so the exported data alone must
    // carry the state.
    const Served again = Serve(CopyCart(other, "program_probe"),
                               Ask(1, "load_state", {{"data", data}}) + Ask(2, "step", run));
    ASSERT_EQ(again.replies.size(), 2u);
    EXPECT_TRUE(again.replies[0].contains("result")) << again.replies[0];
    EXPECT_EQ(again.replies[1].at("result").at("bytes"), s.replies[2].at("result").at("bytes"));

    // Another game refuses it.
    const Served foreign = Serve(CopyCart(other, "picture_tiles"), Ask(1, "load_state", {{"data", data}}));
    ASSERT_EQ(foreign.replies.size(), 1u);
    EXPECT_EQ(foreign.replies[0].at("error").at("code"), -32000);
}

TEST_F(Serving, RefusedStatesChangeNothing) {
    const std::string image = CopyCart(dir, "program_probe");
    // This is valid base64 of 18 characters, so it gets through the decoding and is turned down as
    // a state, with -32000. Text that is no base64 gets -32602 instead, as the table of bad lines
    // shows.
    const std::string notAState = EncodeBase64(reinterpret_cast<const uint8_t*>("not a state at all"), 18);
    const Served s = Serve(image, Ask(1, "step", {{"frames", 5}}) + Ask(2, "load_state", {{"data", notAState}}) +
                                      Ask(3, "load_state", {{"slot", "never"}}) +
                                      Call(4, "load_state", {{"data", notAState}}) +
                                      Ask(5, "read_memory", {{"address", 0x300}}));
    ASSERT_EQ(s.replies.size(), 5u);
    EXPECT_EQ(s.replies[1].at("error").at("code"), -32000);
    EXPECT_EQ(s.replies[2].at("error").at("code"), -32000);
    EXPECT_NE(s.replies[2].at("error").at("message").get<std::string>().find("never"), std::string::npos);
    EXPECT_EQ(s.replies[3].at("result").at("isError"), true);
    // Five frames were run and $0300 still says 5 after three refused loads. A read without a
    // length gives one byte.
    EXPECT_EQ(s.replies[4].at("result").at("bytes"), json::array({5}));
}

// One line each, in a server of its own: the code of its error, or 0 when
// no reply is due.
struct BadLine {
    const char* name;
    std::string line;
    int code;
};

// The result is balanced and so well-formed JSON: Nested(3) is [[[]]]. At 100000 levels the server
// must still answer, with a parse error.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(Serving, EveryBadLineGetsItsErrorAndTheServerGoesOn) {
    // The codes fall into groups: -32700 for text that does not parse, -32600 for JSON that is no
    // proper request, -32601 for an unknown method, -32602 for wrong arguments and -32000 for an
    // image that cannot be loaded. 2^63 is one more than a signed 64-bit integer holds, and 2^64
    // one more than an unsigned one. The path with a NUL is built with its length, 10, because a
    // string made from the literal alone would end at the NUL.
    const std::vector<BadLine> cases = {
        {"garbage", "garbage", -32700},
        {"half an object", "{\"jsonrpc\":\"2.0\",", -32700},
        {"bytes that are no UTF-8", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"p\xff\"}", -32700},
        {"deep nesting", Nested(100000), -32700},
        {"a number", "42", -32600},
        {"an empty batch", "[]", -32600},
        {"the wrong version", R"({"jsonrpc":"1.0","id":1,"method":"ping"})", -32600},
        {"no version", R"({"id":1,"method":"ping"})", -32600},
        {"no method", R"({"jsonrpc":"2.0","id":1})", -32600},
        {"a method that is no string", R"({"jsonrpc":"2.0","id":1,"method":5})", -32600},
        {"an object for an id", R"({"jsonrpc":"2.0","id":{},"method":"ping"})", -32600},
        {"unknown method", Ask(1, "resources/list"), -32601},
        {"zero frames", Ask(1, "step", {{"frames", 0}}), -32602},
        {"negative frames", Ask(1, "step", {{"frames", -1}}), -32602},
        {"too many frames", Ask(1, "step", {{"frames", 36001}}), -32602},
        {"a fraction of a frame", Ask(1, "step", {{"frames", 1.5}}), -32602},
        {"frames as text", Ask(1, "step", {{"frames", "10"}}), -32602},
        {"1e400 frames", R"({"jsonrpc":"2.0","id":1,"method":"step","params":{"frames":1e400}})", -32602},
        {"2^64 frames", R"({"jsonrpc":"2.0","id":1,"method":"step","params":{"frames":18446744073709551616}})", -32602},
        {"2^63 frames", R"({"jsonrpc":"2.0","id":1,"method":"step","params":{"frames":9223372036854775808}})", -32602},
        {"a misspelt argument", Ask(1, "step", {{"frame", 10}}), -32602},
        {"positional params", R"({"jsonrpc":"2.0","id":1,"method":"step","params":[10]})", -32602},
        {"no such button", Ask(1, "step", {{"buttons", {"Jump"}}}), -32602},
        {"buttons above a byte", Ask(1, "press", {{"buttons", 256}}), -32602},
        {"an address past $FFFF", Ask(1, "read_memory", {{"address", 0x10000}}), -32602},
        {"a hex address past $FFFF", Ask(1, "read_memory", {{"address", "$10000"}}), -32602},
        {"hex without its prefix", Ask(1, "read_memory", {{"address", "C000"}}), -32602},
        {"no address", Ask(1, "read_memory", {{"length", 4}}), -32602},
        {"a read past $FFFF", Ask(1, "read_memory", {{"address", 0xFFFF}, {"length", 2}}), -32602},
        {"a read of nothing", Ask(1, "read_memory", {{"address", 0}, {"length", 0}}), -32602},
        {"a byte above 255", Ask(1, "write_memory", {{"address", 0}, {"bytes", {256}}}), -32602},
        {"no bytes", Ask(1, "write_memory", {{"address", 0}, {"bytes", json::array()}}), -32602},
        {"odd hex digits", Ask(1, "write_memory", {{"address", 0}, {"bytes", "ABC"}}), -32602},
        {"a write past $FFFF", Ask(1, "write_memory", {{"address", 0xFFFF}, {"bytes", {1, 2}}}), -32602},
        {"data that is no base64", Ask(1, "load_state", {{"data", "*!"}}), -32602},
        {"both a slot and data", Ask(1, "load_state", {{"slot", "a"}, {"data", "AAAA"}}), -32602},
        {"an unknown tool", Call(1, "fly"), -32602},
        {"a tool call without a name", Ask(1, "tools/call", {{"arguments", json::object()}}), -32602},
        {"a path with a NUL in it", Ask(1, "load_image", {{"path", std::string("game.nes\0x", 10)}}), -32602},
        {"an image that is not there", Ask(1, "load_image", {{"path", "/nonexistent/x.nes"}}), -32000},
        {"a notification", Note("step"), 0},
        {"a notification of no method", Note("nope"), 0},
        {"a notification with bad params", Note("step", {{"frames", -1}}), 0},
        {"a blank line", "   ", 0},
    };
    const std::string image = CopyCart(dir, "program_probe");
    for (const BadLine& c : cases) {
        std::string line = c.line;
        // Lines from Ask and Note bring their newline, the literal ones do not. Without it, the
        // bad line and the request behind it would run together.
        if (line.empty() || line.back() != '\n') line += '\n';
        const Served s = Serve(image, line + Ask(77, "read_memory", {{"address", 0x300}}));
        EXPECT_EQ(s.status, 0) << c.name;
        ASSERT_EQ(s.replies.size(), c.code ? 2u : 1u) << c.name;
        if (c.code) {
            const json& error = s.replies[0].at("error");
            EXPECT_EQ(error.at("code"), c.code) << c.name;
            EXPECT_FALSE(error.at("message").get<std::string>().empty()) << c.name;
            // The id is echoed once it could be read; null otherwise.
            const bool idRead = c.code != -32700 && c.line.find("\"id\":1") != std::string::npos;
            EXPECT_EQ(s.replies[0].at("id"), idRead ? json(1) : json()) << c.name;
        }
        // The server goes on, the game unharmed: no frame ran but a notified step's.
        EXPECT_EQ(s.replies.back().at("id"), 77) << c.name;
        // A step without a frame count runs one frame, so after the bare step notification the
        // counter reads 1. The notification with -1 frames runs none and leaves 0.
        EXPECT_EQ(s.replies.back().at("result").at("bytes"), json::array({c.line == Note("step") ? 1 : 0}))
            << c.name;
    }
}

TEST_F(Serving, AToolsFailureIsAResultThatSaysWhy) {
    const Served s = Serve(CopyCart(dir, "program_probe"),
                           Call(1, "step", {{"frames", -1}}) + Call(2, "load_image", {{"path", "/nonexistent/x.nes"}}) +
                               Call(3, "read_memory", {{"address", 0x300}}));
    ASSERT_EQ(s.replies.size(), 3u);
    // For a known tool, bad arguments and a missing image both come back as results with isError
    // set, not as JSON-RPC errors, and the reason stands in the text.
    for (int i : {0, 1}) {
        EXPECT_EQ(s.replies[i].at("result").at("isError"), true);
        EXPECT_FALSE(Text(s.replies[i]).get<std::string>().empty());
    }
    EXPECT_NE(Text(s.replies[0]).get<std::string>().find("frames"), std::string::npos);
    EXPECT_NE(Text(s.replies[1]).get<std::string>().find("/nonexistent/x.nes"), std::string::npos);
    EXPECT_EQ(Text(s.replies[2]), "$0300: 00");  // the game stayed
}

TEST_F(Serving, ALineTooLongIsRefusedAndTheNextServed) {
    // 17u << 20 makes 17825792 characters of padding on one line, in an otherwise proper ping.
    const std::string huge = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"params\":{\"x\":\"" +
                             std::string(17u << 20, 'a') + "\"}}\n";
    const Served s = Serve(CopyCart(dir, "program_probe"), huge + Ask(2, "ping"));
    ASSERT_EQ(s.replies.size(), 2u);
    EXPECT_EQ(s.replies[0].at("error").at("code"), -32700);
    // The id stands near the start of the line but is not picked out, so the reply has null. The
    // rest of the line must be dropped up to its newline, or the ping after it would not be read
    // as a request of its own.
    EXPECT_EQ(s.replies[0].at("id"), json());
    EXPECT_EQ(s.replies[1].at("id"), 2);
}

TEST_F(Serving, BatchesAnswerEachRequestButNoNotification) {
    // Each message ends in a newline, which inside a batch would split the line in two. The string
    // comes by value, so the cut is made on a copy.
    auto one = [](std::string line) {
        line.pop_back();
        return line;
    };
    // Five messages give four replies in the order sent. The notification gets none but is still
    // run, so the step of 3 frames behind it ends at frame 2 + 3 = 5. The 42 gets an error with a
    // null id, and the messages after it are served.
    const std::string batch = "[" + one(Ask(1, "ping")) + "," + one(Note("step", {{"frames", 2}})) + ",42," +
                              one(Ask(2, "step", {{"frames", 3}})) + "," + one(Call(3, "info")) + "]\n";
    const std::string notes = "[" + one(Note("step")) + "," + one(Note("ping")) + "]\n";
    const Served s = Serve(CopyCart(dir, "program_probe"), batch + notes + Ask(4, "info"));
    // The batch made of notifications gives no output line, not even an empty array. Its bare step
    // still runs one frame, which is why info reports 6 at the end.
    ASSERT_EQ(s.replies.size(), 2u);
    const json& replies = s.replies[0];
    ASSERT_TRUE(replies.is_array());
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0].at("id"), 1);
    EXPECT_EQ(replies[1].at("error").at("code"), -32600);
    EXPECT_EQ(replies[1].at("id"), json());
    EXPECT_EQ(replies[2].at("result"), (json{{"frame", 5}}));
    EXPECT_EQ(replies[3].at("result").at("isError"), false);
    EXPECT_EQ(s.replies[1].at("result").at("frame"), 6);
}

TEST_F(Serving, WritesActAsTheCpusAndResetKeepsRam) {
    // The address may come as text and is answered as the number 32; hex bytes may mix cases and
    // have spaces between them. The first step lets the power-on code run before the reset, the
    // second lets the reset code run, so the count at $0302 reaches 2.
    const Served s = Serve(CopyCart(dir, "program_probe"),
                           Ask(1, "write_memory", {{"address", "$0020"}, {"bytes", "DE AD be ef"}}) +
                               Ask(2, "write_memory", {{"address", 0x0800}, {"bytes", {7}}}) +  // RAM mirror
                               Ask(3, "step") + Ask(4, "reset") + Ask(5, "step") +
                               Ask(6, "read_memory", {{"address", 0x20}, {"length", 4}}) +
                               Ask(7, "read_memory", {{"address", 0}, {"length", 1}}) +
                               Ask(8, "read_memory", {{"address", 0x302}}));
    ASSERT_EQ(s.replies.size(), 8u);
    EXPECT_EQ(s.replies[0].at("result"), (json{{"address", 32}, {"written", 4}}));
    EXPECT_EQ(s.replies[5].at("result").at("bytes"), json::array({0xDE, 0xAD, 0xBE, 0xEF}));
    // 0x0800 mirrors address 0 in the console's 2 KB of RAM, so the 7 written there is read back
    // here.
    EXPECT_EQ(s.replies[6].at("result").at("bytes"), json::array({7}));
    EXPECT_EQ(s.replies[7].at("result").at("bytes"), json::array({2}));  // power-on and reset counted
}

TEST_F(Serving, TheBatteryFileIsWrittenAtTheEndAndWhenAnotherImageComes) {
    const std::string battery = CopyCart(dir, "save_battery");
    const std::string probe = CopyCart(dir, "program_probe");
    // The game counts its runs in battery RAM when its reset code runs, in
    // the first frame.
    const Served first = Serve(battery, Note("step"));
    EXPECT_EQ(first.status, 0) << first.log;
    EXPECT_TRUE(first.replies.empty());
    ASSERT_TRUE(fs::exists(dir / "save_battery.sav"));
    EXPECT_EQ(test::ReadFile(dir / "save_battery.sav").at(0), 1);

    // The count starts from the 1 in the file, so the first frame makes it 2. Loading the other
    // image must leave that 2 in the first game's file, and the new game starts at frame 0.
    const Served second = Serve(battery, Ask(1, "step", {{"read", {{"address", 0x6000}}}}) +
                                             Ask(2, "load_image", {{"path", probe}}) + Ask(3, "info"));
    ASSERT_EQ(second.replies.size(), 3u);
    EXPECT_EQ(second.replies[0].at("result").at("bytes"), json::array({2}));
    EXPECT_EQ(second.replies[1].at("result").at("image"), probe);
    EXPECT_EQ(second.replies[2].at("result").at("frame"), 0);
    EXPECT_EQ(test::ReadFile(dir / "save_battery.sav").at(0), 2);

    // The count can reach 3 here when the 2 from the file was loaded back.
    const Served third = Serve(battery, Ask(1, "step", {{"read", {{"address", "$6000"}}}}));
    EXPECT_EQ(third.replies.at(0).at("result").at("bytes"), json::array({3}));
}

TEST_F(Serving, AnImageThatWillNotLoadStartsNoServer) {
    test::WriteFile(dir / "garbage.nes", std::vector<uint8_t>(100, 0x42));
    fs::create_directory(dir / "folder.nes");
    // The paths are a missing file, a file of 100 equal bytes, a directory and an empty name. In
    // each case the ping stays unanswered.
    for (const fs::path& path : {dir / "missing.nes", dir / "garbage.nes", dir / "folder.nes", fs::path()}) {
        const Served s = Serve(path.string(), Ask(1, "ping"));
        EXPECT_EQ(s.status, 1) << path;
        EXPECT_TRUE(s.replies.empty()) << path;
        EXPECT_NE(s.log.find("brisca: "), std::string::npos) << path;
        // An empty string is found in any text, so the check would prove nothing for the empty
        // path.
        if (!path.empty()) {
            EXPECT_NE(s.log.find(path.string()), std::string::npos) << s.log;
        }
    }
}

}  // namespace
