// The keyed domain object: the base of the program's plain domain classes.
#pragma once
#include <QString>

class TLojaraObject {
public:
    explicit TLojaraObject(const QString &chave) : Chave(chave) {}
    virtual ~TLojaraObject() = default;
    TLojaraObject(const TLojaraObject &) = delete;
    TLojaraObject &operator=(const TLojaraObject &) = delete;

    // The object's key, set at creation.
    QString Chave;
};
