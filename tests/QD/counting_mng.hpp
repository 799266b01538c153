#pragma once
// A manager that counts the media protocol's calls made on it, for the collections' walks.
#include <string>
#include <vector>

#include "QD/qd_mng.hpp"

class COUNTING_MNG : public QD_MNG {
public:
    COUNTING_MNG(std::int32_t guid, std::vector<std::string>* calls = nullptr) : m_calls(calls) { GUID = guid; }

    void Acquire() override { ++acquired; Note("acquire"); }
    void Release() override { ++released; Note("release"); }
    bool IsReady() override { ++polled; Note("ready"); return ready; }
    void Finish() override { ++finished; Note("finish"); }

    int acquired = 0, released = 0, polled = 0, finished = 0;
    bool ready = true;

private:
    void Note(const char* what) {
        if (m_calls != nullptr) {
            m_calls->push_back(what + std::string(" ") + std::to_string(GUID));
        }
    }
    std::vector<std::string>* m_calls;
};
