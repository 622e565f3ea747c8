// A save's writes of many rows at once: the rows of one kind of change of one cached dataset,
// written by one statement that takes them as one JSON array, each row as its update object
// would write it (the values it sets, the values read that find its row).
#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class EDatabaseError;
class Field;
class Query;

// The rows gathered travel with their numbers in the array; a change or removal finds each row
// by its key and its columns as read, null-safely, and must find each row once: a row it does
// not find (or finds twice) was changed or removed by another station since the load. It locks
// the rows it finds in the order of the table's primary key before writing them, whatever the
// order they were gathered in.
class EscritaEmConjunto {
public:
    // What a dataset's update object writes: the table, the columns of a new row, the columns
    // a change sets, the key of a change and of a removal, and the columns a change or removal
    // finds as read (null-safely).
    struct Tabela {
        QString tabela;
        QStringList inserir, alterar, chaveAltera, chaveApaga, compara;
    };
    enum Tipo {
        Insere,            // new rows, in the order gathered
        Altera,            // changed rows, found as read
        Apaga,             // removed rows, found as read
        AlteraPelaChave,   // the columns given set on the row of the key the row holds now
    };
    EscritaEmConjunto(Query *q, const Tabela &escrita, Tipo tipo, const QStringList &colunas = {},
                      const QStringList &chave = {});

    // A column's type: as declared (with its length or precision) and the type alone.
    struct TipoColuna {
        QString declarado, base;
    };

    // The text a value travels as in the array, as a statement binds it (numbers exact, dates
    // without zone); none for NULL.
    static std::optional<QString> Texto(const QVariant &valor);

    // Takes the dataset's current row.
    void Acrescenta();
    // Writes the rows taken (nothing when none was); false when a change or removal did not
    // find each of its rows once. A value its column cannot hold raises EValorForaDaColuna.
    bool Grava();

private:
    QString texto(const QHash<QString, TipoColuna> &tipos, const QStringList &chavePrimaria) const;
    QString colunaForaDoLimite(const EDatabaseError &erro) const;

    Query *q_;
    QString tabela_;
    Tipo tipo_;
    QStringList valores_, chave_, compara_, lidos_;
    QList<const Field *> camposNovos_, camposLidos_;
    QMap<int, int> novoDoLido_;   // a compared column (in lidos_) -> its value set (in valores_)
    QStringList nomes_;           // ",\"v0\":" ... of the values, then of the values read
    QString json_;
    int linhas_ = 0;
};
