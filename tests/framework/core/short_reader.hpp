/*
 * Reads, seeks and lookahead all go through a view over the object's own bytes, while size() alone
 * answers with the claimed number. Built from "abc" and 10, it reports a size of 10 over a view of
 * 3 bytes.
 */
#pragma once
// Test helper: a reader whose size() promises more bytes than it ever delivers.
#include <string>

#include "framework/core/io/byte_array.hpp"

namespace hvn::test {

class ShortReader : public IReader {
public:
    ShortReader(std::string bytes, int64 claimedSize) : m_bytes(std::move(bytes)), m_claimed(claimedSize) {
        // Made from the member, after the move, since the view points into m_bytes; that string
        // must not change afterwards.
        m_view = ReaderView(m_bytes.data(), m_bytes.size());
    }
    bool isOpen() const override { return true; }
    int64 size() const override { return m_claimed; }
    int64 getPos() const override { return m_view.getPos(); }
    bool setPos(int64 pos) override { return m_view.setPos(pos); }
    int64 skip(int64 offset) override { return m_view.skip(offset); }
    int64 read(void* dst, int64 pos, int64 size) override { return m_view.read(dst, pos, size); }
    int64 read(void* dst, int64 size) override { return m_view.read(dst, size); }
    bool supportsLookahead() const override { return true; }
    int64 lookahead(void* dst, int64 pos, int64 size) const override { return m_view.lookahead(dst, pos, size); }
    int64 lookahead(void* dst, int64 size) const override { return m_view.lookahead(dst, size); }

private:
    std::string m_bytes;
    int64 m_claimed;
    ReaderView m_view;
};

} // namespace hvn::test
