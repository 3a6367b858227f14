#pragma once

// A file or folder made read-only for the length of a scope by a read-only bind mount over it:
// unlike permissions this holds the superuser back too, as a read-only file system does. Mounting
// needs the right to (root with CAP_SYS_ADMIN); Active() tells whether it worked.
//
//   ReadOnlyMount readOnly(path);
//   if (!readOnly.Active()) GTEST_SKIP() << "no read-only bind mount here";

#include <QFile>
#include <QString>

#include <sys/mount.h>

namespace xy::test {

class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const QString& path) : m_path(QFile::encodeName(path)) {
        if (::mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) != 0)
            return;
        m_mounted = true;
        m_active = ::mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                           nullptr) == 0;
    }
    ~ReadOnlyMount() {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool Active() const { return m_active; }

private:
    QByteArray m_path;
    bool m_mounted = false;
    bool m_active = false;
};

} // namespace xy::test
