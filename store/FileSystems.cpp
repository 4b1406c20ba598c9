#include "store/FileSystems.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <array>

namespace {

// The magic numbers of linux/magic.h and of the file systems that keep their
// own. FUSE (0x65735546) is left out: it is as often a local disk as a remote one.
constexpr std::array<uint64_t, 14> NetworkTypes {
    0x6969, // NFS
    0x517B, // SMB (smbfs)
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x5346414F, // AFS (kAFS)
    0x6B414653, // AFS (OpenAFS)
    0x73757245, // Coda
    0x564C, // NCP (NetWare)
    0x01021997, // 9P (v9fs)
    0x00C36400, // Ceph
    0x47504653, // GPFS
    0x0BD00BD0, // Lustre
    0x01161970, // GFS2
    0x7461636F, // OCFS2
};

std::function<uint64_t(const QString &)> &probeForTests()
{
    static std::function<uint64_t(const QString &)> probe;
    return probe;
}

} // namespace

namespace FileSystems {

uint64_t typeOf(const QString &path)
{
    if (probeForTests())
        return probeForTests()(path);
#ifdef Q_OS_LINUX
    struct statfs info { };
    // The folder of a file not yet there tells where it would be made.
    const QString existing = QFileInfo::exists(path) ? path : QFileInfo(path).absolutePath();
    if (statfs(QFile::encodeName(existing).constData(), &info) == 0)
        return static_cast<uint64_t>(info.f_type) & 0xFFFFFFFFu;
#endif
    return 0;
}

bool isNetworkType(uint64_t type)
{
    return std::find(NetworkTypes.begin(), NetworkTypes.end(), type) != NetworkTypes.end();
}

bool onNetworkShare(const QString &path)
{
    return isNetworkType(typeOf(path));
}

void setTypeProbeForTests(std::function<uint64_t(const QString &path)> probe)
{
    probeForTests() = std::move(probe);
}

} // namespace FileSystems
