#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// What kind of file system holds a file: the embedded database's write-ahead
// log shares memory between the desks that open it, which only works when
// they run on the machine that holds the file.
namespace FileSystems {

// The file system type (statfs f_type) of the one that holds path; 0 when it
// cannot be told.
uint64_t typeOf(const QString &path);

// True for the file systems that live on another machine or are shared
// between machines: NFS, SMB/CIFS/SMB2, AFS, Coda, NCP, 9P, Ceph, Lustre
// and the cluster file systems (GPFS, GFS2, OCFS2).
bool isNetworkType(uint64_t type);

// isNetworkType(typeOf(path)).
bool onNetworkShare(const QString &path);

// Tests: typeOf answers through probe; an empty function restores statfs.
void setTypeProbeForTests(std::function<uint64_t(const QString &path)> probe);

} // namespace FileSystems
