#pragma once
// QD_LOAD_BUDGET: the memory one project load may spend on what the data asks for (map tips,
// script cells, list records). Each list has its own cap, but a small file can still name many
// lists; the budget bounds their sum. It is sized from the image the project is read from: a few
// times its bytes plus a fixed allowance, which real projects stay far below. What would exceed
// it loads empty; the first such refusal logs one error line for the whole load.
#include <cstddef>
#include <cstdint>
#include <limits>

class QD_LOAD_BUDGET {
public:
    static constexpr std::uint64_t kPerImageByte = 8;
    static constexpr std::uint64_t kAllowance = std::uint64_t{64} << 20;
    // What one manager is charged for being made, about what a new manager of the larger kinds
    // holds: 8192 managers fit the allowance alone.
    static constexpr std::uint64_t kManagerBytes = 8192;

    // No limit: loads outside a project load (a manager read on its own) are not charged.
    QD_LOAD_BUDGET() = default;
    explicit QD_LOAD_BUDGET(std::uint64_t limit) noexcept : m_limit(limit) {}
    // The budget of a load from an image of that many bytes.
    static QD_LOAD_BUDGET ForImage(std::uint64_t imageBytes) noexcept;

    // Takes count records of recordBytes each from the budget. False, taking nothing, when they
    // would exceed it: the caller then loads the item empty. what names the item for the log.
    bool Charge(std::uint64_t count, std::uint64_t recordBytes, const char* what);

    std::uint64_t Limit() const noexcept { return m_limit; }
    std::uint64_t Spent() const noexcept { return m_spent; }
    bool Refused() const noexcept { return m_refused; }

private:
    std::uint64_t m_limit = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_spent = 0;
    bool m_refused = false;
};

// count when the budget pays for count records of recordBytes each (or there is no budget), else
// 0: the list then loads empty. A count of 0 or below is 0.
std::int32_t QD_ChargedRecords(QD_LOAD_BUDGET* budget, std::int32_t count, std::uint64_t recordBytes, const char* what);
