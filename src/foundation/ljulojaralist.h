// The owning keyed list of domain objects: items in insertion order, a sorted index of
// their keys (case-insensitive; a repeated key keeps pointing at its first item) and a
// cursor for walking: Primeiro; while not Fim: Atual ... Proximo.
#pragma once
#include "foundation/ljulojaraobject.h"
#include "platform/exception.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

// A position outside the list, or a key that is not in the index.
class EListError : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EListError"); }
};

// An item that is not of the class the caller asked for.
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EInvalidCast"); }
};

// The entry of the key index: the list position of the item indexed under that key.
class TIndice {
public:
    explicit TIndice(int posicao) : PosicaoItem(posicao) {}
    int PosicaoItem;
};

class TLojaraList {
public:
    TLojaraList() = default;
    virtual ~TLojaraList();
    TLojaraList(const TLojaraList &) = delete;
    TLojaraList &operator=(const TLojaraList &) = delete;

    int Count() const { return int(items_.size()); }

    // Appends the object (the list takes it over) and indexes it under its Chave.
    // A null object is not added: -1.
    int Add(TLojaraObject *objeto);
    // Appends the object and indexes it under the key's text (not the object's Chave).
    int AddChave(TLojaraObject *objeto, const QVariant &chave);
    // Puts the object at the position (0..Count) under its Chave; later items move up.
    void Insert(int posicao, TLojaraObject *objeto);
    // Removes and frees the item at the position; later items move down.
    void Delete(int posicao);

    // False for a Null key; else whether the key's text is indexed.
    bool Existe(const QVariant &chave) const;
    TLojaraObject *Item(int posicao) const;
    // The list position recorded for the key (EListError when it is not indexed).
    int PosicaoChave(const QString &chave) const;
    // The index entry of the key; null when the key is not indexed.
    const TIndice *Indice(const QString &chave) const;
    // The indexed keys in index order.
    QStringList ChavesIndice() const;

    void Primeiro() { posicaoAtual_ = 0; }
    void Proximo() { ++posicaoAtual_; }
    bool Fim() const { return posicaoAtual_ >= Count(); }
    TLojaraObject *Atual() const { return Item(posicaoAtual_); }
    int PosicaoAtual() const { return posicaoAtual_; }
    void SetPosicaoAtual(int posicao) { posicaoAtual_ = posicao; }

    // Cursor to 0, the index emptied, every item freed.
    virtual void Clear();

protected:
    // The item at the position as the class T, or EInvalidCast.
    template <class T>
    T *ItemAs(int posicao) const
    {
        T *item = dynamic_cast<T *>(Item(posicao));
        if (!item)
            throw EInvalidCast(QStringLiteral("Conversão de tipo inválida"));
        return item;
    }

private:
    struct Entry {
        std::unique_ptr<TLojaraObject> object;
        QString key;   // the text it is indexed under
    };
    struct KeyLess {
        bool operator()(const QString &a, const QString &b) const
        {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        }
    };
    int append(TLojaraObject *object, const QString &key);
    void rebuildIndex();

    std::vector<Entry> items_;
    std::map<QString, TIndice, KeyLess> index_;
    int posicaoAtual_ = 0;
};
