#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

namespace kv4100::test {

// Why a test of a full disk is skipped on Windows.
inline constexpr char NoFileSizeLimit[] =
    "Windows has no per-process file size limit to stand for a full disk";

}  // namespace kv4100::test

#else

#include <sys/resource.h>

#include <csignal>

namespace kv4100::test {

// While it lives, no file of this process may grow past `bytes`: a write beyond fails instead of
// ending the process, as on a disk that is full.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace kv4100::test

#endif
