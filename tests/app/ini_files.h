#pragma once
// Writing and reading INI fixtures byte for byte.
#include <QByteArray>
#include <QFile>
#include <QString>

inline bool WriteFileBytes(const QString& strPath, const QByteArray& data)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Empty when the file is missing.
inline QByteArray ReadFileBytes(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
