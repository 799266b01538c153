#pragma once
// A media-decoding layer shaped after Media Foundation's source reader: a byte stream that the
// caller implements, a source reader over it that finds the audio, inserts a decoder and hands
// out 32-bit float PCM samples.
//
// Containers and codecs: MPEG audio (layers 1-3, through libmpg123 with gapless decoding), AAC in
// ADTS streams and in MP4/M4A files (through libfaad2; the MP4 boxes are read by our own
// demuxer). AAC with more than two channels is down-mixed to stereo.
//
// Results are HRESULT-shaped: S_OK (0) or a negative error code. No call throws. A source
// reader and its byte stream are used from one thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

namespace hvn::sys::mf {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT MF_E_INVALIDREQUEST = static_cast<HRESULT>(0xC00D36B2u);
inline constexpr HRESULT MF_E_INVALIDSTREAMNUMBER = static_cast<HRESULT>(0xC00D36B3u);
inline constexpr HRESULT MF_E_INVALIDMEDIATYPE = static_cast<HRESULT>(0xC00D36B4u);
inline constexpr HRESULT MF_E_NOT_INITIALIZED = static_cast<HRESULT>(0xC00D36B6u);
inline constexpr HRESULT MF_E_UNSUPPORTED_BYTESTREAM_TYPE = static_cast<HRESULT>(0xC00D36C4u);
inline constexpr HRESULT MF_E_BAD_STARTUP_VERSION = static_cast<HRESULT>(0xC00D36E3u);
// This layer's own (the customer bit set): the stream states more frames than the caller takes.
inline constexpr HRESULT MF_E_STREAM_TOO_LONG = static_cast<HRESULT>(0xA00D0001u);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The one version MFStartup accepts; flags 0 is the full start-up.
inline constexpr uint32_t MF_VERSION = 0x20070;
inline constexpr uint32_t MFSTARTUP_FULL = 0;

// Starts the layer (counted: every successful MFStartup needs one MFShutdown).
HRESULT MFStartup(uint32_t version, uint32_t flags = MFSTARTUP_FULL);
HRESULT MFShutdown();

// ---- Asynchronous calls ------------------------------------------------------------------------

class IMFAsyncResult;

// Told when an asynchronous call has finished (on the thread that finished it).
class IMFAsyncCallback {
public:
    virtual HRESULT GetParameters(uint32_t* flags, uint32_t* queue) = 0;
    virtual HRESULT Invoke(const std::shared_ptr<IMFAsyncResult>& result) = 0;

protected:
    ~IMFAsyncCallback() = default;
};

// One asynchronous call: the callback to tell, the caller's state object and a status.
class IMFAsyncResult {
public:
    IMFAsyncResult(std::shared_ptr<void> object, IMFAsyncCallback* callback, std::shared_ptr<void> state)
        : m_object(std::move(object)), m_callback(callback), m_state(std::move(state)) {}
    HRESULT GetState(std::shared_ptr<void>* state) const;
    HRESULT GetObject(std::shared_ptr<void>* object) const;
    HRESULT GetStatus() const { return m_status; }
    HRESULT SetStatus(HRESULT status) { return m_status = status, S_OK; }
    IMFAsyncCallback* callback() const { return m_callback; }

private:
    std::shared_ptr<void> m_object;
    IMFAsyncCallback* m_callback;
    std::shared_ptr<void> m_state;
    HRESULT m_status = S_OK;
};

HRESULT MFCreateAsyncResult(std::shared_ptr<void> object, IMFAsyncCallback* callback, std::shared_ptr<void> state,
                            std::shared_ptr<IMFAsyncResult>* result);
// Calls the result's callback with it, on the calling thread.
HRESULT MFInvokeCallback(const std::shared_ptr<IMFAsyncResult>& result);

// ---- Byte stream -------------------------------------------------------------------------------

inline constexpr uint32_t MFBYTESTREAM_IS_READABLE = 0x1;
inline constexpr uint32_t MFBYTESTREAM_IS_SEEKABLE = 0x4;

enum MFBYTESTREAM_SEEK_ORIGIN : uint32_t { msoBegin = 0, msoCurrent = 1 };

// The compressed data, implemented by the caller. The source reader calls only GetCapabilities,
// GetLength, Read and Seek, on the thread that calls the reader; the asynchronous reads are
// there for callers of their own.
class IMFByteStream {
public:
    virtual HRESULT GetCapabilities(uint32_t* capabilities) = 0;
    virtual HRESULT GetLength(uint64_t* length) = 0;
    virtual HRESULT SetLength(uint64_t length) = 0;
    virtual HRESULT GetCurrentPosition(uint64_t* position) = 0;
    virtual HRESULT SetCurrentPosition(uint64_t position) = 0;
    virtual HRESULT IsEndOfStream(bool* endOfStream) = 0;
    virtual HRESULT Read(uint8_t* buffer, uint32_t size, uint32_t* read) = 0;
    // Starts a read into buffer (kept alive by the caller until EndRead); the callback is
    // invoked with the result when it is done, and EndRead then gives the count read.
    virtual HRESULT BeginRead(uint8_t* buffer, uint32_t size, IMFAsyncCallback* callback,
                              std::shared_ptr<void> state) = 0;
    virtual HRESULT EndRead(const std::shared_ptr<IMFAsyncResult>& result, uint32_t* read) = 0;
    virtual HRESULT Write(const uint8_t* buffer, uint32_t size, uint32_t* written) = 0;
    virtual HRESULT Seek(MFBYTESTREAM_SEEK_ORIGIN origin, int64_t offset, uint32_t flags,
                         uint64_t* newPosition) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT Close() = 0;

protected:
    ~IMFByteStream() = default;
};

// ---- Media types -------------------------------------------------------------------------------

enum class MFGuid : uint32_t {
    None,
    MFMediaType_Audio,
    MFAudioFormat_Float,
    MFAudioFormat_MP3,
    MFAudioFormat_MPEG, // layers 1 and 2
    MFAudioFormat_AAC,
};

enum class MFAttribute : uint32_t {
    MF_MT_MAJOR_TYPE,
    MF_MT_SUBTYPE,
    MF_MT_AUDIO_NUM_CHANNELS,
    MF_MT_AUDIO_SAMPLES_PER_SECOND,
};

// A media type: major type and subtype, channel count and sampling rate.
class IMFMediaType {
public:
    HRESULT SetGUID(MFAttribute key, MFGuid value);
    HRESULT GetGUID(MFAttribute key, MFGuid* value) const;
    HRESULT SetUINT32(MFAttribute key, uint32_t value);
    // E_INVALIDARG for a key that holds no number, or one never set.
    HRESULT GetUINT32(MFAttribute key, uint32_t* value) const;

private:
    MFGuid m_major = MFGuid::None;
    MFGuid m_subtype = MFGuid::None;
    uint32_t m_channels = 0;
    uint32_t m_rate = 0;
};

HRESULT MFCreateMediaType(std::unique_ptr<IMFMediaType>* type);

// ---- Samples -----------------------------------------------------------------------------------

// One sample's data, contiguous.
class IMFMediaBuffer {
public:
    explicit IMFMediaBuffer(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    HRESULT Lock(uint8_t** data, uint32_t* maxLength, uint32_t* currentLength);
    HRESULT Unlock();

private:
    std::vector<uint8_t> m_bytes;
    bool m_locked = false;
};

// Decoded audio: interleaved 32-bit floats in the reader's current media type.
class IMFSample {
public:
    explicit IMFSample(std::vector<uint8_t> bytes) : m_buffer(std::make_shared<IMFMediaBuffer>(std::move(bytes))) {}
    HRESULT ConvertToContiguousBuffer(std::shared_ptr<IMFMediaBuffer>* buffer);

private:
    std::shared_ptr<IMFMediaBuffer> m_buffer;
};

// ---- Source reader -----------------------------------------------------------------------------

inline constexpr uint32_t MF_SOURCE_READER_FIRST_AUDIO_STREAM = 0xFFFFFFFDu;
inline constexpr uint32_t MF_SOURCE_READER_ALL_STREAMS = 0xFFFFFFFEu;
inline constexpr uint32_t MF_SOURCE_READERF_ERROR = 0x1;
inline constexpr uint32_t MF_SOURCE_READERF_ENDOFSTREAM = 0x2;
inline constexpr uint32_t MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED = 0x20;

// Reads one audio stream (stream 0, also named by MF_SOURCE_READER_FIRST_AUDIO_STREAM). Its
// current type is the compressed one until a float PCM type is set, which inserts the decoder.
// Damaged data after the first good frame ends the stream: what decoded so far stays valid.
class IMFSourceReader {
public:
    virtual ~IMFSourceReader() = default;
    virtual HRESULT SetStreamSelection(uint32_t stream, bool selected) = 0;
    // Accepts major type audio with subtype float; channels and rate, when set, must match.
    virtual HRESULT SetCurrentMediaType(uint32_t stream, const IMFMediaType& type) = 0;
    virtual HRESULT GetCurrentMediaType(uint32_t stream, std::unique_ptr<IMFMediaType>* type) = 0;
    // The next sample of a selected stream; at the end, or when the stream's format changes,
    // flags say so and no sample comes. Null outputs are allowed except flags and sample.
    virtual HRESULT ReadSample(uint32_t stream, uint32_t controlFlags, uint32_t* actualStream,
                               uint32_t* streamFlags, int64_t* timestamp,
                               std::unique_ptr<IMFSample>* sample) = 0;
};

// MF_E_NOT_INITIALIZED before MFStartup; MF_E_UNSUPPORTED_BYTESTREAM_TYPE when the stream holds
// no audio this layer decodes. The reader borrows the stream, which must outlive it.
// maxFrames: the most frames the caller will read. An MP4 track whose sample list states more
// is refused with MF_E_STREAM_TOO_LONG before the list is read into memory (16 bytes a sample);
// streams that state no length are read until the caller stops.
HRESULT MFCreateSourceReaderFromByteStream(IMFByteStream* stream, std::unique_ptr<IMFSourceReader>* reader,
                                          uint64_t maxFrames = UINT64_MAX);

} // namespace hvn::sys::mf
