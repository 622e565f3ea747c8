// The NCM table's data: the codes under one heading (four digits), kept in cached updates
// while the user registers codes, corrects external codes and switches codes on and off, and
// the save that checks the new codes and writes them only when no other station changed the
// rows since the search.
#pragma once
#include <QObject>
#include <QString>

class Connection;
class Query;
class TLOJARAUpdateSQL;

class TdmNCM : public QObject {
    Q_OBJECT
public:
    // On the session connection (dmGeral.Db), taken at first use.
    explicit TdmNCM(QObject *parent = nullptr);
    TdmNCM(Connection &db, QObject *parent = nullptr);
    ~TdmNCM() override;

    // The select list of qrNCM: NOVO_NCM 'F' and the table's columns, each with the alias and
    // a dot when the alias is not blank.
    static QString ColunasNCM(const QString &alias);

    // Opens qrNCM on the codes that start with the first four characters of the heading,
    // deactivated ones only when asked.
    void Pesquisa(const QString &posicao, bool exibirDesativados);

    // What the save part of OK ends in.
    enum class Gravacao {
        Gravado,    // written (or nothing to write): the selection goes on
        Recusado,   // a check or a refusal was shown; nothing written, every row kept
    };
    // Checks the new rows (blank code or name, a code already stored, a code typed twice),
    // then writes every cached change in one unit of work, searches again and goes back to
    // the row that was current. A change to a row another station changed since the search,
    // or a new code it stored meanwhile, is refused with its message; other database errors
    // go to the error form. Every refusal keeps the rows as the user left them.
    Gravacao Grava(const QString &posicao, bool exibirDesativados);

    Query *qrNCM = nullptr;
    TLOJARAUpdateSQL *upNCM = nullptr;
    Query *qrUsoGeral = nullptr;

    static const QString kNCMAlterado;

private:
    void cria();
    Connection &db();
    Connection *db_ = nullptr;
};
