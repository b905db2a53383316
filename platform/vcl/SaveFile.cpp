#include "platform/vcl/SaveFile.h"

#include "platform/vcl/Exceptions.h"

#include <QSaveFile>
#include <QString>
#include <cerrno>
#include <cstring>

namespace vcl {

namespace {

// Passes every byte straight to the device, whose own buffer does the buffering; a short
// write shows as a failed put, which sets the stream's badbit. The errno value of a failed
// write is kept, as Qt has no reason of its own for it at that moment.
class DeviceStreamBuffer : public std::streambuf {
public:
    explicit DeviceStreamBuffer(QIODevice& device) : device_(device) {}

    int failedErrno() const noexcept { return failedErrno_; }

protected:
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof())) {
            return traits_type::not_eof(ch);
        }
        const char byte = traits_type::to_char_type(ch);
        return put(&byte, 1) == 1 ? ch : traits_type::eof();
    }

    std::streamsize xsputn(const char* data, std::streamsize count) override {
        return put(data, count);
    }

private:
    std::streamsize put(const char* data, std::streamsize count) {
        errno = 0;
        const qint64 written = device_.write(data, count);
        if (written != count) {
            failedErrno_ = errno;
        }
        return written < 0 ? 0 : static_cast<std::streamsize>(written);
    }

    QIODevice& device_;
    int failedErrno_ = 0;
};

// Qt reports a failed file operation by the C library's text for its errno value only; the
// value is found again from that text, so that the reason reads as the other input/output
// errors of the system do. A failure without a reason of the file's (a failed write of the
// stream in front of it) is a plain input/output error.
[[noreturn]] void fail(const QSaveFile& file, int writeErrno = 0) {
    if (writeErrno != 0) {
        throw EInOutError(inOutErrorText(writeErrno));
    }
    if (file.error() == QFileDevice::NoError) {
        throw EInOutError(inOutErrorText(EIO));
    }
    const QString reason = file.errorString();
    for (int errnum = 1; errnum < 256; ++errnum) {
        if (reason == QString::fromLocal8Bit(std::strerror(errnum))) {
            throw EInOutError(inOutErrorText(errnum));
        }
    }
    throw EInOutError(reason.toLocal8Bit().toStdString());
}

} // namespace

void saveFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& write,
                        const StreamBufferWrap& wrap) {
    QSaveFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly)) {
        fail(file);
    }
    // From here on, leaving without commit() discards the temporary file: QSaveFile's
    // destructor removes it, and the target is never touched.
    DeviceStreamBuffer fileBuffer(file);
    const std::unique_ptr<std::streambuf> wrapped = wrap ? wrap(fileBuffer) : nullptr;
    std::ostream stream(wrapped ? wrapped.get() : &fileBuffer);
    // The first failed write ends the writing; nothing after it is attempted.
    stream.exceptions(std::ios::badbit | std::ios::failbit);
    try {
        write(stream);
        stream.flush();
    } catch (const std::ios_base::failure&) {
        fail(file, fileBuffer.failedErrno());
    }
    if (!file.commit()) {
        fail(file);
    }
}

} // namespace vcl
