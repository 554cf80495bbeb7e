// The server's protocol: lines of JSON-RPC 2.0 in, replies out; single
// messages and batches; MCP's handshake and tool calls over the tools.
#include "shell/serve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <new>
#include <optional>

#include "shell/serve_tools.h"

namespace {

// The longest line read: room for a state exported as base64. Longer ones
// are read to their end and refused.
constexpr size_t MaxLine = 16u << 20;
// No request nests deeper; deeper ones are refused before parsing.
constexpr int MaxDepth = 64;

constexpr const char* ServerName = "brisca";
constexpr const char* ServerVersion = "0.1.0";
// MCP revisions whose tool calls are the ones served here; the client's
// own is echoed when it is one of them.
constexpr const char* Protocols[] = {"2024-11-05", "2025-03-26", "2025-06-18", "2025-11-25"};

// The first five codes are those JSON-RPC 2.0 defines; Refused lies in the range it leaves to
// servers and marks a valid request that a tool turned down.
constexpr int ParseError = -32700;
constexpr int InvalidRequest = -32600;
constexpr int MethodNotFound = -32601;
constexpr int InvalidParams = -32602;
constexpr int InternalError = -32603;
constexpr int Refused = -32000;

Json ErrorReply(const Json& id, int code, const std::string& message) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

Json ResultReply(const Json& id, Json result) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

// A method's failure, with its JSON-RPC code.
struct MethodError {
    int code;
    std::string message;
};

// TooLong still means one whole line was consumed, so the caller answers it and reads on; End
// means there was nothing more to read.
enum class Line { Read, TooLong, End };

Line ReadLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    if (!buffer) return Line::End;
    bool any = false, tooLong = false;
    for (;;) {
        const int ch = buffer->sbumpc();
        if (ch == std::char_traits<char>::eof()) {
            // Input that ends without a newline still yields its last line; End comes with the
            // next call.
            if (!any) return Line::End;
            break;
        }
        any = true;
        if (ch == '\n') break;
        // Past the limit characters are read but not kept, so memory stays bounded and the next
        // call starts at a fresh line.
        if (line.size() < MaxLine)
            line.push_back(static_cast<char>(ch));
        else
            tooLong = true;
    }
    if (tooLong) {
        line.clear();
        return Line::TooLong;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return Line::Read;
}

// The deepest nesting of arrays and objects, strings skipped.
int NestingDepth(const std::string& text) {
    // Brackets inside strings do not count: {"a":[1,"["]} is 2 deep. A stray closer can take depth
    // below zero; the parser stops with an error at that closer, whatever follows it.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char ch : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return deepest;
}

// The parser refuses a number beyond a double's range (1e400) outright.
// Each becomes a value no argument takes, so that the request is answered
// by its id as one with invalid params.
std::string MarkOverflows(const std::string& text) {
    // Copies the text, strings untouched, and replaces numbers that strtod makes infinite:
    // {"id":1,"frames":1e400} becomes {"id":1,"frames":{"number too large":"1e400"}}. An
    // overflowing id turns into an object as well, which Handle refuses.
    std::string marked;
    marked.reserve(text.size());
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size();) {
        const char ch = text[i];
        const bool digit = ch >= '0' && ch <= '9';
        if (inString || ch == '"' || !(digit || ch == '-')) {
            if (inString && escaped)
                escaped = false;
            else if (inString && ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = !inString;
            marked += ch;
            ++i;
            continue;
        }
        // The span takes any run of number characters without checking its form. Something like
        // 1-2 is copied as it is, and the parser judges it.
        size_t end = i + 1;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == 'e' ||
                                     text[end] == 'E' || text[end] == '+' || text[end] == '-'))
            ++end;
        const std::string number = text.substr(i, end - i);
        const double value = std::strtod(number.c_str(), nullptr);
        marked += std::isfinite(value) ? number : std::string("{\"number too large\":") + '"' + number + "\"}";
        i = end;
    }
    return marked;
}

// An empty line counts as blank too.
bool Blank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; });
}

// Turns one line into at most one reply. HandleLine parses and splits batches, Handle checks the
// envelope and maps exceptions to error codes, and Call picks the protocol method or tool. The
// only state is the machine, held by reference, so it must outlive the server.
class Server {
public:
    explicit Server(ServeMachine& machine) : m_(machine) {}

    // The reply to one line; null when none is due.
    Json HandleLine(const std::string& line) {
        // The brackets of a batch count as a level. The id is not known before parsing, so this
        // reply carries null.
        if (NestingDepth(line) > MaxDepth)
            return ErrorReply(nullptr, ParseError, "Parse error: nested deeper than " + std::to_string(MaxDepth));
        Json message;
        try {
            message = Parse(line);
        } catch (const Json::exception& e) {
            // The parser's words, cut short: they quote the line.
            constexpr size_t MaxDetail = 200;
            std::string detail = e.what();
            if (detail.size() > MaxDetail) detail = detail.substr(0, MaxDetail) + "...";
            Json reply = ErrorReply(nullptr, ParseError, "Parse error");
            reply["error"]["data"] = std::move(detail);
            return reply;
        }
        if (!message.is_array()) return Handle(message).value_or(Json());
        if (message.empty()) return ErrorReply(nullptr, InvalidRequest, "Invalid Request: an empty batch");
        Json replies = Json::array();
        // Messages run in order on the same machine, so a later one sees what an earlier one did.
        // One that fails adds its error and the rest still run.
        for (const Json& each : message)
            if (std::optional<Json> reply = Handle(each)) replies.push_back(std::move(*reply));
        // A batch of notifications alone gets no reply, not even an empty array.
        return replies.empty() ? Json() : replies;
    }

private:
    ServeMachine& m_;

    static Json Parse(const std::string& line) {
        // The second parse happens only after a number was out of range. If the marked text is
        // faulty as well, its exception goes on to HandleLine and becomes a parse error.
        try {
            return Json::parse(line);
        } catch (const Json::out_of_range&) {
            return Json::parse(MarkOverflows(line));
        }
    }

    // The reply to one request; none for a notification.
    std::optional<Json> Handle(const Json& message) {
        if (!message.is_object()) return ErrorReply(nullptr, InvalidRequest, "Invalid Request: not an object");
        const auto idAt = message.find("id");
        // An id of null is still a request and is answered; only a message without the member is a
        // notification.
        const bool notification = idAt == message.end();
        if (!notification && !idAt->is_string() && !idAt->is_number() && !idAt->is_null())
            return ErrorReply(nullptr, InvalidRequest, "Invalid Request: id must be a string, a number or null");
        const Json id = notification ? Json() : *idAt;
        const auto version = message.find("jsonrpc");
        if (version == message.end() || *version != "2.0")
            return ErrorReply(id, InvalidRequest, "Invalid Request: jsonrpc must be \"2.0\"");
        const auto method = message.find("method");
        if (method == message.end() || !method->is_string())
            return ErrorReply(id, InvalidRequest, "Invalid Request: method must be a string");
        const auto paramsAt = message.find("params");
        // Absent and null params both become an empty object, so the methods need not tell them
        // apart.
        const Json params = paramsAt == message.end() || paramsAt->is_null() ? Json::object() : *paramsAt;
        if (!params.is_object() && !params.is_array())
            return ErrorReply(id, InvalidRequest, "Invalid Request: params must be an object or an array");
        std::optional<Json> reply;
        // MethodError does not derive from std::exception and needs its own handler; bad_alloc
        // does, so it has to come before the general one.
        try {
            reply = ResultReply(id, Call(method->get<std::string>(), params));
        } catch (const MethodError& e) {
            reply = ErrorReply(id, e.code, e.message);
        } catch (const std::bad_alloc&) {
            reply = ErrorReply(id, InternalError, "Internal error: out of memory");
        } catch (const std::exception& e) {
            reply = ErrorReply(id, InternalError, std::string("Internal error: ") + e.what());
        }
        // The method has already run by now: a notification has its effect on the machine, and its
        // result or failure is dropped. The envelope checks above do answer one, with a null id.
        if (notification) return std::nullopt;
        return reply;
    }

    // Protocol names are tried first, so a tool of the same name could not be reached as a plain
    // method. A tool called this way returns its bare result; CallTool wraps the text and picture
    // of the same reply as content.
    Json Call(const std::string& method, const Json& params) {
        if (method == "initialize") return Initialize(params);
        if (method == "notifications/initialized" || method == "ping") return Json::object();
        if (method == "tools/list") return ToolList();
        if (method == "tools/call") return CallTool(params);
        const ServeTool* tool = FindServeTool(method);
        if (!tool) throw MethodError{MethodNotFound, "Method not found: " + method};
        if (!params.is_object()) throw MethodError{InvalidParams, "Invalid params: params must be an object"};
        // Bad arguments and refusals get separate codes, so a client can tell a wrong call from
        // one the tool would not carry out.
        try {
            return tool->run(m_, params).result;
        } catch (const ArgumentError& e) {
            throw MethodError{InvalidParams, std::string("Invalid params: ") + e.what()};
        } catch (const Refusal& e) {
            throw MethodError{Refused, e.what()};
        }
    }

    // A revision in the list is echoed; an unknown one, or none, gets the first entry, 2024-11-05.
    // Nothing is remembered, so tools can be called without a handshake.
    static Json Initialize(const Json& params) {
        std::string protocol = Protocols[0];
        if (params.is_object()) {
            const auto asked = params.find("protocolVersion");
            if (asked != params.end() && asked->is_string())
                for (const char* known : Protocols)
                    if (*asked == known) protocol = known;
        }
        return {{"protocolVersion", protocol},
                {"capabilities", {{"tools", Json::object()}}},
                {"serverInfo", {{"name", ServerName}, {"version", ServerVersion}}},
                {"instructions",
                 "A Famicom/NES console with a game loaded. step runs frames (60 a second) with buttons held; "
                 "screenshot shows the picture; read_memory and write_memory reach CPU memory; save_state and "
                 "load_state keep and restore the whole machine."}};
    }

    // The whole list goes out in one reply, each schema built anew by its schema() call.
    static Json ToolList() {
        Json tools = Json::array();
        for (const ServeTool& tool : ServeTools())
            tools.push_back({{"name", tool.name}, {"description", tool.description}, {"inputSchema", tool.schema()}});
        return {{"tools", std::move(tools)}};
    }

    // MCP: a tool's failure is a result that says why.
    Json CallTool(const Json& params) {
        // A malformed call or an unknown tool is a JSON-RPC error, thrown as MethodError. Once the
        // tool is found, bad arguments and refusals become results with isError set; other
        // exceptions pass on to Handle.
        if (!params.is_object()) throw MethodError{InvalidParams, "Invalid params: params must be an object"};
        const auto name = params.find("name");
        if (name == params.end() || !name->is_string())
            throw MethodError{InvalidParams, "Invalid params: name must be a tool's name"};
        const ServeTool* tool = FindServeTool(name->get<std::string>());
        if (!tool) throw MethodError{InvalidParams, "Unknown tool: " + name->get<std::string>()};
        const auto argsAt = params.find("arguments");
        const Json args = argsAt == params.end() || argsAt->is_null() ? Json::object() : *argsAt;
        auto failure = [](const std::string& text) {
            // The extra pair of braces makes content a list holding one block, not the block
            // itself.
            return Json{{"content", {{{"type", "text"}, {"text", text}}}}, {"isError", true}};
        };
        if (!args.is_object()) return failure("the arguments must be an object");
        ToolReply reply;
        try {
            reply = tool->run(m_, args);
        } catch (const ArgumentError& e) {
            return failure(std::string("invalid arguments: ") + e.what());
        } catch (const Refusal& e) {
            return failure(e.what());
        }
        Json content = Json::array();
        // The image block is there only when the tool made a picture, and it comes before the
        // text.
        if (!reply.png.empty())
            content.push_back({{"type", "image"},
                               {"data", EncodeBase64(reply.png.data(), reply.png.size())},
                               {"mimeType", "image/png"}});
        content.push_back({{"type", "text"}, {"text", reply.text}});
        return {{"content", std::move(content)}, {"isError", false}};
    }
};

// Replies go out whole, one a line; text that is no UTF-8 (a path, a
// method's name) is replaced rather than refused.
bool WriteReply(std::ostream& out, const Json& reply) {
    // An indent of -1 prints everything on one line, and line breaks inside strings are escaped,
    // so the newline added here is the only one. The flush matters because a client may wait for
    // this reply before it sends more.
    out << reply.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

int RunServer(const std::string& imagePath, std::istream& in, std::ostream& out, std::ostream& log) {
    ServeMachine machine(log);
    std::string why;
    // An empty path already has its reason, so Load is skipped and does not replace it.
    if (imagePath.empty()) why = "no image given";
    if (!why.empty() || !machine.Load(imagePath, &why)) {
        log << "brisca: " << why << std::endl;
        return 1;
    }
    Server server(machine);
    std::string line;
    for (;;) {
        const Line read = ReadLine(in, line);
        if (read == Line::End) break;
        Json reply;
        if (read == Line::TooLong) {
            // MaxLine >> 20 turns 16777216 bytes into the 16 of the message. The line itself was
            // thrown away, so there is no id to answer by.
            reply = ErrorReply(nullptr, ParseError,
                               "Parse error: a line longer than " + std::to_string(MaxLine >> 20) + " MiB");
        } else if (Blank(line)) {
            continue;
        } else {
            // Handle deals with memory running out inside a method; this catches it during parsing
            // or while a reply is put together, and the server goes on with the next line.
            try {
                reply = server.HandleLine(line);
            } catch (const std::bad_alloc&) {
                reply = ErrorReply(nullptr, InternalError, "Internal error: out of memory");
            }
        }
        // Null stands for no reply due. A real reply is an object or a non-empty array, so the two
        // cannot be confused.
        if (reply.is_null()) continue;
        if (!WriteReply(out, reply)) {
            log << "brisca: a reply could not be written; the server stops" << std::endl;
            // The machine is finished on this way out too; the status is 1 whatever Finish
            // returns.
            machine.Finish();
            return 1;
        }
    }
    return machine.Finish() ? 0 : 1;
}
