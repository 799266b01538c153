// Preloaded into a test program: every folder's times and size read as fixed, as a FUSE or cloud
// mount that reports one folder time, or NFS caching a folder's attributes, shows them, and every
// file's times in whole seconds, as such mounts (and FAT, ext3) keep them. The calls are the
// system's (stat, lstat, fstat, fstatat), found past this library.
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

void Fix(int result, struct stat* info) {
    if (result != 0 || info == nullptr) {
        return;
    }
    if (S_ISDIR(info->st_mode)) {
        info->st_mtim = {1'000'000'000, 0};
        info->st_ctim = {1'000'000'000, 0};
        info->st_size = 4096;
        return;
    }
    info->st_mtim.tv_nsec = 0;
    info->st_ctim.tv_nsec = 0;
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int stat(const char* path, struct stat* info) {
    static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
    const int result = next(path, info);
    Fix(result, info);
    return result;
}

int lstat(const char* path, struct stat* info) {
    static const auto next = Next<int (*)(const char*, struct stat*)>("lstat");
    const int result = next(path, info);
    Fix(result, info);
    return result;
}

int fstat(int fd, struct stat* info) {
    static const auto next = Next<int (*)(int, struct stat*)>("fstat");
    const int result = next(fd, info);
    Fix(result, info);
    return result;
}

int fstatat(int dir, const char* path, struct stat* info, int flags) {
    static const auto next = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
    const int result = next(dir, path, info, flags);
    Fix(result, info);
    return result;
}

} // extern "C"
