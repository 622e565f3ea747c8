// Data of the grade replication: the class captions, the search of target products of one
// grade type, the check for targets that already hold a chosen item, and the INSERT ... SELECT
// statements that give the targets the chosen items with everything the database's foreign
// keys hang below a grade item, run as one unit of work on the shared database.
#pragma once
#include "products/ljddupro.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class Connection;
class Query;

// What the search screen holds when "Pesquisar" runs; an empty text or value adds no
// condition.
struct FiltroReplica {
    QString codgra;          // the source product's grade type (always a condition)
    QString nomeInicia, nomeContem;
    QString marcaInicia, marcaContem;
    bool modoReferencia = false;   // "Básica": only the reference counts
    QString referencia;
    int situacao = 0;        // 0 every product, 1 active, 2 deactivated
    QString filProdutor, codProdutor;
    QString filClasse, codClasse;
    QString departamento;
    QString classes[4];
    QString tupla;           // the chosen source items: the source product is left out
};

// The price written in the targets' price rows (TT_PRE.PRECOV) and new grade items
// (TT_GRA.CUSREP).
enum class PrecoReplica { MesmoDaOrigem = 0, MenorNoDestino = 1, NaoReplicar = 2 };

class TdmReplicaGrade : public QObject {
    Q_OBJECT
public:
    explicit TdmReplicaGrade(Connection &conexao, QObject *parent = nullptr);
    ~TdmReplicaGrade() override;

    Connection &Conexao() const { return conexao_; }

    Query *qr_Cfg = nullptr;
    Query *qr_Pro = nullptr;
    Query *qr_Vinculos = nullptr;
    Query *qr_Colunas = nullptr;

    // The statement of the target search; typed texts are quoted.
    static QString MontaPesquisa(const FiltroReplica &filtro);
    // Opens qr_Pro on the statement; false (and closed) when nothing was found.
    bool Pesquisa(const QString &sql);
    // TT_CFG.NOME_CLASSIFICACAO in initial capitals.
    QString NomeClassificacao();

    // The targets (their keys, each "('FILMAT','CODMAT')", joined by commas) that already hold
    // one of the pairs: one line per item, "REFBAS - DESMAT - (NOMDIV-NOMSUB)".
    QStringList Conflitos(const QString &destinos, const QString &pares);

    // The statements of one replication: per copied table one INSERT of UNION ALL parts, a
    // part per source item and target (keys as for Conflitos). None when no source item or no
    // target is found any more.
    QStringList MontaComandos(const QString &tupla, const QString &destinos, PrecoReplica preco);
    // Runs the statements in one unit of work (a savepoint when a transaction is open),
    // appending each with ";" and two line breaks to the log. Raises on the first failure,
    // with everything undone.
    void ExecutaComandos(const QStringList &comandos, const std::function<void(const QString &)> &registra);

private:
    using Vinculo = VinculoDuplicacao;
    QList<Vinculo> vinculos();
    QStringList colunas(const QString &tabela, const QString &exclusao);

    Connection &conexao_;
};
