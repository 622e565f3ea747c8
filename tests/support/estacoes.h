// Many stations writing one store at once: each station a server session of its own on a thread,
// running a seeded mix of what a store writes on a few items everybody sells (postings, new sales,
// lines added to sales already written, those sales cancelled, reopened and moved, DAV items
// reserving, raised and given up, purchase lines and their invoices' entry dates), each in a
// transaction of its own, the sales, DAVs and invoices changed shared by every station. Used by
// the stock tests and the stations benchmark.
#pragma once
#include <QMap>
#include <QString>
#include <random>
#include <vector>

class Connection;

namespace testdb {

struct ItemEstacao {
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
};

// The shared documents of one run: sales, DAVs and invoices numbered from `base` (six digits).
constexpr int kVendasPartilhadas = 12, kDavsPartilhados = 6, kComprasPartilhadas = 4;

// One station's transactions: a seeded mix over the items and the shared documents.
class MisturaEstacoes {
public:
    MisturaEstacoes(unsigned semente, int estacao, const QString &base, const std::vector<ItemEstacao> &itens);

    // The statements of the shared documents of the run, each with a line (for station 0).
    QString DocumentosPartilhados();
    // The next transaction's statements (one or two, sent at once; one of them moves stock).
    QString Transacao();

private:
    int Ate(int n);
    const ItemEstacao &UmItem();
    QString Venda(int i) const;
    QString Dav(int i) const;
    QString Compra(int i) const;
    int Proximo();
    QString Linhas(const QString &venda, int numite, int quantas);

    std::mt19937 gerador_;
    int estacao_;
    int contador_ = 0;
    QString base_;
    const std::vector<ItemEstacao> &itens_;
};

// What the stations did: the transactions committed, those refused as a deadlock (counted, not
// retried) and for any other reason, each refusal's SQLSTATE and first lines with how many
// times, the seconds from the moment every station was connected to the last commit, and the
// processor seconds their server sessions spent meanwhile (read from /proc when the server runs
// on this machine, else 0).
struct ResultadoEstacoes {
    int confirmadas = 0, deadlocks = 0, recusas = 0;
    double segundos = 0;
    double cpuServidor = 0;
    QMap<QString, int> erros;
};

// Runs `estacoes` stations of `transacoes` transactions each on database `banco`, seeded by
// `semente`, over the items and the shared documents numbered from `base` (DocumentosPartilhados
// written before). With `leitura`, each transaction reads one balance row by its key instead
// (a plain indexed select: what the same stations reach when nothing is written). With `aquecer`,
// each station writes one transaction of its mix and takes it back before the clock starts (its
// session's first statements are planned then), so the rate is that of stations already at work.
ResultadoEstacoes RodaEstacoes(const QString &banco, int estacoes, int transacoes, unsigned semente, const QString &base,
                               const std::vector<ItemEstacao> &itens, bool leitura = false, bool aquecer = false);

} // namespace testdb
