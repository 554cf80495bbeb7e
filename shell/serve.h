// brisca --serve IMAGE: the console as a server for programs and agents.
// JSON-RPC 2.0, one message a line on `in`, one reply a line on `out`
// (flushed each time), nothing else on `out`. It speaks the Model Context
// Protocol (initialize, tools/list, tools/call), and each tool is a plain
// method too ("step", "read_memory", ...) for programs that do not.
#pragma once

#include <istream>
#include <ostream>
#include <string>

// Serves until the end of `in`; console messages go to `log`. 0 at the end
// of input; 1 when the image cannot be loaded (no server then), when the
// battery file could not be written at the end, or when a reply could not
// be written.
int RunServer(const std::string& imagePath, std::istream& in, std::ostream& out, std::ostream& log);
