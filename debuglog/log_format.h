#pragma once

#include <string>

#include "debuglog/debug_entry.h"

// How the log renders its entries. The files keep single line feeds; the
// network copies get carriage return and line feed.

// "07:05:09,045 | L:4 | S:009 | abc\n", or with a tag
// "07:05:09,045 | L:4 | S:030 | COM3 | abc\n"
void FormatTextLine(const DebugEntry& entry, std::string& out);

// "\n07:05:09,045 | L:3 | S:032 | Length:5\n" (the tag, if any, before
// "Length") followed by the bytes rendered
// in `dataFormat` (0 raw, 1 hexadecimal, 2 decimal).
void FormatDataBlock(const DebugEntry& entry, int dataFormat, std::string& out);

// The bytes one by one, unchanged.
void FormatRaw(const unsigned char* data, int length, std::string& out);
// "0A " per byte, a line feed after every 16th.
void FormatHex(const unsigned char* data, int length, std::string& out);
// "007 " per byte, a line feed after every 16th.
void FormatDecimal(const unsigned char* data, int length, std::string& out);

// Every "\n" becomes "\r\n"; a carriage return already there stays as it is.
void ToNetworkLineEnds(const std::string& in, std::string& out);

// The record for an entry with an impossible time; `worker` and `entry` are
// the addresses of the worker object and of the damaged entry.
std::string FormatExceptionText(long long clockMilliseconds, const void* worker, const void* entry);
