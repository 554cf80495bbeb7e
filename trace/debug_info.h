// The debug file ld65 writes with --dbgfile, read as a symbol table: the
// names of labels (and of absolute equates) with the addresses they name.
//
// The text is a line per record, "TYPE<tab>key=value,key=value,...". The
// syntax is held to strictly (a record's word, its keys, numbers, quoted
// strings, the line ending); the vocabulary is not: record types and keys
// that this reader does not use are skipped, so newer ld65 versions still
// read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Console;

struct DebugSymbol {
    std::string name;
    uint16_t address;    // the CPU address it names
    // A label in a program-ROM segment names the byte at this offset of the
    // image file, so it names `address` only while that byte is mapped
    // there; -1: it names the CPU address whatever is mapped (RAM, equates,
    // segments outside the file).
    int32_t fileOffset;
    bool label;   // a label (code or data); false: an equate, which names operands only
    bool cheap;   // a cheap local (@name) or another symbol's child
    uint32_t id;  // the file's symbol id: the order of definition
};

struct SymbolTable {
    // Sorted by address, then by preference: labels before equates, plain
    // names before cheap locals, then in the order defined.
    std::vector<DebugSymbol> symbols;
};

// Limits of what a file may hold; past them it is refused.
constexpr size_t DebugFileMaxBytes = 64u << 20;
constexpr uint32_t DebugRecordsMax = 1u << 20;  // records of one type
constexpr size_t DebugNameMax = 1024;           // bytes of one string

// Reads the text of a debug file. False when it is malformed or truncated:
// `error` then reads "LINE: why" (the caller puts the file name before it).
bool ParseDebugInfo(std::string_view text, SymbolTable& table, std::string& error);

// The name of `address` as the CPU sees it now, or null: for an
// instruction's own address (`operand` false) labels only; for an operand,
// labels, then equates. A program-ROM label matches only while its bank
// is mapped at its address.
const char* SymbolAt(const Console& c, const SymbolTable& table, uint32_t address, bool operand);
