// Fuzz entry for the stdio server: one input is a session, the lines a
// client sends, served over a copy of a test cartridge. Whatever the lines,
// the server must end at the end of input with status 0 and have written
// nothing but JSON-RPC replies, one a line; the entry aborts otherwise, so
// that the fuzzer reports it.
//
// The seeds are sessions of every tool and method, good and bad.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/scratch_dir.h"
#include "fuzz/seeds.h"
#include "shell/serve.h"

namespace {

namespace fs = std::filesystem;

// The cartridge copied once into the scratch folder: its battery file lands
// there.
const std::string& Image() {
    static const std::string path = [] {
        const fs::path copy = fuzz::ScratchDir() / "save_battery.nes";
        std::error_code ec;
        fs::copy_file(std::string(BRISCA_CART_DIR) + "/save_battery.nes", copy, fs::copy_options::overwrite_existing,
                      ec);
        if (ec) std::abort();
        return copy.string();
    }();
    return path;
}

bool IsReply(const nlohmann::json& r) {
    return r.is_object() && r.size() == 3 && r.contains("jsonrpc") && r.contains("id") &&
           (r.contains("result") != r.contains("error"));
}

const char* const Sessions[] = {
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}}
{"jsonrpc":"2.0","method":"notifications/initialized"}
{"jsonrpc":"2.0","id":2,"method":"tools/list"}
{"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"step","arguments":{"frames":3,"buttons":["A","Right"]}}}
{"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":"read_memory","arguments":{"address":"$6000","length":4}}}
{"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"screenshot","arguments":{}}}
)",
    R"({"jsonrpc":"2.0","id":1,"method":"step","params":{"frames":2,"buttons":129,"buttons2":["Up"],"read":{"address":768,"length":3}}}
{"jsonrpc":"2.0","id":2,"method":"press","params":{"buttons":["B"]}}
{"jsonrpc":"2.0","id":3,"method":"release","params":{}}
{"jsonrpc":"2.0","id":4,"method":"write_memory","params":{"address":"0x0010","bytes":"DE AD"}}
{"jsonrpc":"2.0","id":5,"method":"write_memory","params":{"address":8192,"bytes":[1,2,3]}}
{"jsonrpc":"2.0","id":6,"method":"reset"}
{"jsonrpc":"2.0","id":7,"method":"info"}
)",
    R"({"jsonrpc":"2.0","id":1,"method":"save_state","params":{"slot":"a","export":true}}
{"jsonrpc":"2.0","id":2,"method":"step"}
{"jsonrpc":"2.0","id":3,"method":"load_state","params":{"slot":"a"}}
{"jsonrpc":"2.0","id":4,"method":"load_state","params":{"data":"AAAAAAAA"}}
{"jsonrpc":"2.0","id":5,"method":"load_state","params":{"slot":"b"}}
)",
    R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"step"},42,[]]
[]
garbage
{"jsonrpc":"2.0","id":1,"method":"step","params":{"frames":1e400}}
{"jsonrpc":"2.0","id":"x","method":"step","params":[1]}
{"jsonrpc":"1.0","id":null,"method":"ping"}
[[[[[[[[[[]]]]]]]]]]
)",
};

void MadeSeeds(std::vector<fuzz::Input>& seeds) {
    for (const char* session : Sessions) seeds.emplace_back(session, session + std::string(session).size());
}

}  // namespace

const fuzz::SeedSet fuzz::TargetSeeds = {".txt", nullptr, MadeSeeds};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out, log;
    if (RunServer(Image(), in, out, log) != 0) std::abort();
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json reply = nlohmann::json::parse(line, nullptr, false);
        if (reply.is_discarded()) std::abort();
        if (reply.is_array()) {
            for (const nlohmann::json& each : reply)
                if (!IsReply(each)) std::abort();
        } else if (!IsReply(reply)) {
            std::abort();
        }
    }
    return 0;
}
