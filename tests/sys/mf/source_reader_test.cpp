// The source reader's contract as the codec uses it: start-up, type negotiation, reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sys/mf/mf.hpp"
#include "tests/sys/mf/aac_data_dir.hpp"

namespace hvn::sys::mf {
namespace source_reader_test {

// A seekable byte stream over a vector.
class MemoryStream final : public IMFByteStream {
public:
    explicit MemoryStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    // Each of these one-line getters uses the comma operator: the out value is written first, and
    // S_OK is what the method returns.
    HRESULT GetCapabilities(uint32_t* c) override { return *c = MFBYTESTREAM_IS_READABLE | MFBYTESTREAM_IS_SEEKABLE, S_OK; }
    HRESULT GetLength(uint64_t* l) override { return *l = m_bytes.size(), S_OK; }
    HRESULT SetLength(uint64_t) override { return E_NOTIMPL; }
    HRESULT GetCurrentPosition(uint64_t* p) override { return *p = m_pos, S_OK; }
    // A position past the end is cut to the size, so m_pos never exceeds it and the subtraction in
    // Read cannot wrap around.
    HRESULT SetCurrentPosition(uint64_t p) override { return m_pos = std::min<uint64_t>(p, m_bytes.size()), S_OK; }
    HRESULT IsEndOfStream(bool* e) override { return *e = m_pos >= m_bytes.size(), S_OK; }
    // At the end a read is short, not an error: with 10 bytes and the position at 8, a request for
    // 5 gives 2, and the next one gives 0, both with S_OK.
    HRESULT Read(uint8_t* b, uint32_t n, uint32_t* got) override {
        *got = uint32_t(std::min<uint64_t>(n, m_bytes.size() - m_pos));
        std::memcpy(b, m_bytes.data() + m_pos, *got);
        m_pos += *got;
        return S_OK;
    }
    HRESULT BeginRead(uint8_t*, uint32_t, IMFAsyncCallback*, std::shared_ptr<void>) override { return E_NOTIMPL; }
    HRESULT EndRead(const std::shared_ptr<IMFAsyncResult>&, uint32_t*) override { return E_NOTIMPL; }
    HRESULT Write(const uint8_t*, uint32_t, uint32_t*) override { return E_NOTIMPL; }
    // Any origin but msoBegin counts from the current position. The sum is signed, so from
    // position 10 an offset of -30 gives -20, which is clamped to 0 and not turned into a huge
    // unsigned position.
    HRESULT Seek(MFBYTESTREAM_SEEK_ORIGIN o, int64_t off, uint32_t, uint64_t* p) override {
        const int64_t base = o == msoBegin ? 0 : int64_t(m_pos);
        m_pos = uint64_t(std::clamp<int64_t>(base + off, 0, int64_t(m_bytes.size())));
        if (p) *p = m_pos;
        return S_OK;
    }
    HRESULT Flush() override { return E_NOTIMPL; }
    HRESULT Close() override { return S_OK; }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_pos = 0;
};

// A fixture that cannot be opened gives an empty vector without a failure here; it shows up later,
// when no reader can be made from the stream.
std::vector<uint8_t> Fixture() {
    std::ifstream in(std::string(hvn::test::AacDataDir()) + "/tone_stereo_32k.m4a", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A count or rate of 0 leaves that attribute unset, so the type asks for float samples and says
// nothing of the rest.
std::unique_ptr<IMFMediaType> FloatType(uint32_t channels = 0, uint32_t rate = 0) {
    std::unique_ptr<IMFMediaType> t;
    MFCreateMediaType(&t);
    t->SetGUID(MFAttribute::MF_MT_MAJOR_TYPE, MFGuid::MFMediaType_Audio);
    t->SetGUID(MFAttribute::MF_MT_SUBTYPE, MFGuid::MFAudioFormat_Float);
    if (channels) t->SetUINT32(MFAttribute::MF_MT_AUDIO_NUM_CHANNELS, channels);
    if (rate) t->SetUINT32(MFAttribute::MF_MT_AUDIO_SAMPLES_PER_SECOND, rate);
    return t;
}

TEST(SourceReaderTest, NeedsStartUp) {
    MemoryStream stream(Fixture());
    std::unique_ptr<IMFSourceReader> reader;
    EXPECT_EQ(MFCreateSourceReaderFromByteStream(&stream, &reader), MF_E_NOT_INITIALIZED);
    EXPECT_EQ(MFStartup(0x10070), MF_E_BAD_STARTUP_VERSION);
    // The refused start-up above must not count as one, so there is still nothing to shut down.
    EXPECT_EQ(MFShutdown(), MF_E_NOT_INITIALIZED);
}

TEST(SourceReaderTest, DecodesToFloatOnlyAtTheStreamsOwnFormat) {
    ASSERT_EQ(MFStartup(MF_VERSION), S_OK);
    {
        // The stream is declared before the reader that holds its address, so the reader is
        // destroyed first; the enclosing block ends both before MFShutdown.
        MemoryStream stream(Fixture());
        std::unique_ptr<IMFSourceReader> reader;
        ASSERT_EQ(MFCreateSourceReaderFromByteStream(&stream, &reader), S_OK);
        const uint32_t audio = MF_SOURCE_READER_FIRST_AUDIO_STREAM;

        // Before a float type is set the stream is compressed and cannot be read.
        std::unique_ptr<IMFMediaType> type;
        ASSERT_EQ(reader->GetCurrentMediaType(audio, &type), S_OK);
        MFGuid subtype{};
        type->GetGUID(MFAttribute::MF_MT_SUBTYPE, &subtype);
        EXPECT_EQ(subtype, MFGuid::MFAudioFormat_AAC);
        uint32_t flags = 0;
        std::unique_ptr<IMFSample> sample;
        EXPECT_EQ(reader->ReadSample(audio, 0, nullptr, &flags, nullptr, &sample), MF_E_INVALIDREQUEST);

        // No resampling or channel mixing.
        EXPECT_EQ(reader->SetCurrentMediaType(audio, *FloatType(1)), MF_E_INVALIDMEDIATYPE);
        // The fixture is stereo at 32000 Hz. The call above contradicts only its channel count,
        // this one only its rate.
        EXPECT_EQ(reader->SetCurrentMediaType(audio, *FloatType(0, 44100)), MF_E_INVALIDMEDIATYPE);
        EXPECT_EQ(reader->SetCurrentMediaType(7, *FloatType()), MF_E_INVALIDSTREAMNUMBER);
        ASSERT_EQ(reader->SetCurrentMediaType(audio, *FloatType(2, 32000)), S_OK);

        size_t floats = 0;
        for (int reads = 0;; ++reads) {
            // The half second is some 16 samples: a reader that never ends its stream fails here.
            ASSERT_LT(reads, 10'000) << "no end of stream";
            ASSERT_EQ(reader->ReadSample(audio, 0, nullptr, &flags, nullptr, &sample), S_OK);
            // The last read succeeds too, with the flag set and no sample, so the flag is checked
            // before the sample is used.
            if (flags & MF_SOURCE_READERF_ENDOFSTREAM) break;
            ASSERT_TRUE(sample);
            std::shared_ptr<IMFMediaBuffer> buffer;
            ASSERT_EQ(sample->ConvertToContiguousBuffer(&buffer), S_OK);
            uint8_t* data = nullptr;
            uint32_t length = 0;
            ASSERT_EQ(buffer->Lock(&data, nullptr, &length), S_OK);
            // A buffer that is locked already refuses a second lock. The length from the first one
            // is still used below.
            EXPECT_EQ(buffer->Lock(&data, nullptr, &length), MF_E_INVALIDREQUEST);
            floats += length / sizeof(float);
            ASSERT_EQ(buffer->Unlock(), S_OK);
        }
        // The final read must clear the pointer, which held the previous read's sample until then.
        EXPECT_FALSE(sample);
        // Whole AAC frames of 1024 stereo frames, covering the half second.
        EXPECT_EQ(floats % 2048, 0u);
        // Two floats make one stereo frame, and half a second is 16000 frames: 16 AAC frames give
        // 16384, while 15 would give only 15360.
        EXPECT_GE(floats / 2, 16000u);
    }
    EXPECT_EQ(MFShutdown(), S_OK);
}

TEST(SourceReaderTest, RefusesWhatItCannotDecode) {
    ASSERT_EQ(MFStartup(MF_VERSION), S_OK);
    // Neither no bytes at all nor 5000 equal bytes make a file the reader knows; both must be
    // refused at creation, leaving the pointer null.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>(5000, 0x55)}) {
        MemoryStream stream(bytes);
        std::unique_ptr<IMFSourceReader> reader;
        EXPECT_EQ(MFCreateSourceReaderFromByteStream(&stream, &reader), MF_E_UNSUPPORTED_BYTESTREAM_TYPE);
        EXPECT_FALSE(reader);
    }
    EXPECT_EQ(MFShutdown(), S_OK);
}

} // namespace source_reader_test
} // namespace hvn::sys::mf
