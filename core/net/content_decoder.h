// The body of a compressed answer turned back into the file: gzip, deflate, brotli or zstd,
// decoded as it arrives, with a stream that ends early told apart from one that is whole.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

class CVQContentDecoder {
public:
    // Receives each decoded piece; false ends the decoding (the file could not take it).
    using Output = std::function<bool(const char* data, std::size_t length)>;
    enum Status { kOk, kBroken, kStopped };

    // What the program offers in Accept-Encoding.
    static constexpr const char* kOffered = "gzip, deflate, br, zstd";

    // coding: the answer's Content-Encoding value. An unknown or stacked coding gives a
    // decoder that is not Known.
    explicit CVQContentDecoder(std::string_view coding);
    ~CVQContentDecoder();
    CVQContentDecoder(const CVQContentDecoder&) = delete;
    CVQContentDecoder& operator=(const CVQContentDecoder&) = delete;

    bool Known() const;
    // Decodes the next bytes of the body. kBroken: they are not of the coding; kStopped: the
    // output refused a piece. Bytes after the end of the stream are ignored.
    Status Feed(const char* data, std::size_t length, const Output& output);
    // The stream reached its proper end (an empty body counts as whole).
    bool Finished() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
