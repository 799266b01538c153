#pragma once
// A manager that counts the media protocol's calls made on it, for the collections' walks. Base
// chooses the kind it passes for (QD_OBJECT where a character is expected).
#include <string>
#include <vector>

#include "QD/qd_mng.hpp"

template <class Base = QD_MNG>
class COUNTING_MNG : public Base {
public:
    explicit COUNTING_MNG(std::int32_t guid, std::vector<std::string>* calls = nullptr) : m_calls(calls) {
        this->GUID = guid;
    }

    void Acquire() override { ++acquired; Note("acquire"); }
    void Release() override { ++released; Note("release"); }
    bool IsReady() override { ++polled; Note("ready"); return ready; }
    void Finish() override { ++finished; Note("finish"); }

    int acquired = 0, released = 0, polled = 0, finished = 0;
    bool ready = true;

private:
    void Note(const char* what) {
        if (m_calls != nullptr) {
            m_calls->push_back(what + std::string(" ") + std::to_string(this->GUID));
        }
    }
    std::vector<std::string>* m_calls;
};
