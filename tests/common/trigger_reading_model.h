// The reading rules of a trigger file stated a second time, independently of
// the reader, so that tests can predict what any stored bytes read as.
#pragma once

#include <string>
#include <string_view>

// The body as read from the stored bytes after the head: taken in pieces of
// 4095 bytes, each piece counting only up to its first NUL.
std::string ExpectedBody(std::string_view stored);

// The text of a 256-byte header field: up to its first NUL, and never more
// than 255 bytes.
std::string ExpectedFieldText(std::string_view field);
