/*
 * Keeps owned objects in a vector and maps each key to the position of its first item. Appending
 * only adds to the index, while Insert and Delete shift positions and so rebuild it. The walking
 * cursor is a bare position that those two leave unchanged; Clear resets it.
 */
#include "foundation/ljulojaralist.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace {

[[noreturn]] void outOfBounds(int position)
{
    throw EListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(position));
}

} // namespace

TLojaraList::~TLojaraList() = default;

int TLojaraList::append(TLojaraObject *object, const QString &key)
{
    if (!object)
        return -1;
    const int position = Count();
    items_.push_back({std::unique_ptr<TLojaraObject>(object), key});
    index_.try_emplace(key, position);   // a key already indexed keeps its first item
    return position;
}

int TLojaraList::Add(TLojaraObject *objeto)
{
    // The null test comes first because Chave is read from the object before append can check it.
    return objeto ? append(objeto, objeto->Chave) : -1;
}

int TLojaraList::AddChave(TLojaraObject *objeto, const QVariant &chave)
{
    // A null key is stored as empty text, yet Existe answers false when asked for a null key.
    return append(objeto, chave.isNull() ? QString() : chave.toString());
}

void TLojaraList::Insert(int posicao, TLojaraObject *objeto)
{
    // The range is checked before the object, so a bad position raises even for a null object.
    if (posicao < 0 || posicao > Count())
        outOfBounds(posicao);
    if (!objeto)
        return;
    items_.insert(items_.begin() + posicao, Entry{std::unique_ptr<TLojaraObject>(objeto), objeto->Chave});
    rebuildIndex();
}

void TLojaraList::Delete(int posicao)
{
    if (posicao < 0 || posicao >= Count())
        outOfBounds(posicao);
    // Erasing the entry destroys its object, so pointers obtained earlier from Item for this
    // position become invalid.
    items_.erase(items_.begin() + posicao);
    rebuildIndex();
}

// Positions after an insert or a delete: every key points at its first item again.
void TLojaraList::rebuildIndex()
{
    // Uses the key stored in each entry, not the object's Chave, so keys given to AddChave
    // survive. With keys A, B, A, deleting position 0 leaves B at 0 and A at 1.
    index_.clear();
    for (int i = 0; i < Count(); ++i)
        index_.try_emplace(items_[size_t(i)].key, i);
}

bool TLojaraList::Existe(const QVariant &chave) const
{
    if (!chave.isValid() || chave.isNull())
        return false;
    return index_.find(chave.toString()) != index_.end();
}

TLojaraObject *TLojaraList::Item(int posicao) const
{
    if (posicao < 0 || posicao >= Count())
        outOfBounds(posicao);
    return items_[size_t(posicao)].object.get();
}

int TLojaraList::PosicaoChave(const QString &chave) const
{
    const auto it = index_.find(chave);
    // The error shows -1 because a missing key has no position to report.
    if (it == index_.end())
        outOfBounds(-1);
    return it->second.PosicaoItem;
}

const TIndice *TLojaraList::Indice(const QString &chave) const
{
    const auto it = index_.find(chave);
    return it == index_.end() ? nullptr : &it->second;
}

QStringList TLojaraList::ChavesIndice() const
{
    QStringList keys;
    for (const auto &[key, entry] : index_)
        keys << key;
    return keys;
}

void TLojaraList::Clear()
{
    posicaoAtual_ = 0;
    index_.clear();
    items_.clear();
}
