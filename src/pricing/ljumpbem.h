// The IT-goods zero-rate classifier: the caller adds the items of one sale, the classifier
// splits them into pieces (CPU, monitor, keyboard, ...), forms the zero-rated sets of the eight
// legal categories within their value caps and tells, per item, how many units were zero-rated.
// The caps are the default ones, or the rows of TD_MPB read once over a connection of its own.
//
// Per evaluation: AdicionaItem for each item, Processa, ItensFiscais, Limpa.
#pragma once
#include "pricing/ljuconjuntolist.h"
#include "pricing/ljuhardwarelist.h"
#include "pricing/ljuitemlist.h"
#include "pricing/owninglist.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class Connection;

// One row of TD_MPB: the cap of one category.
class TInciso {
public:
    int CODTAB = 0;
    QString DESMPB;                  // the category name, e.g. "Inciso III"
    std::optional<double> VLRMAX;    // the cap; empty when the column is null
    bool MPBATI = false;             // read and kept; the caps do not depend on it
};

class TIncisoList : public OwningList<TInciso> {};

// What a failed read of the caps raises, in place of the server's error.
inline const QString kErroLeituraTetosMPBem = QStringLiteral(
    "Não foi possível fazer conexão com o banco de dados!\r\nVersão mínima para uso desta DLL é 5.0I.");

class TMPBem {
public:
    // Longest wait for the server when the classifier connects, in seconds.
    static constexpr int kTempoLimiteConexao = 10;

    // An empty server: the default caps, no connection. Otherwise opens a connection of its
    // own (server type "ORA" or "PG") under the wait cursor, giving up after the time limit,
    // and reads the caps of TD_MPB when TT_FUN registers "TD_MPB" (the default caps when it
    // does not). Connection failures raise the connection helper's messages; a failed read of
    // the caps raises kErroLeituraTetosMPBem. The password is used for the connection only.
    TMPBem(const QString &Servidor, const QString &Banco, const QString &TipoServidor, const QString &Usuario,
           const QString &Senha, int tempoLimiteConexao = kTempoLimiteConexao);
    ~TMPBem();
    TMPBem(const TMPBem &) = delete;
    TMPBem &operator=(const TMPBem &) = delete;

    // The default caps apply.
    bool UsaPadrao = true;

    // The caps read from TD_MPB (empty with the default caps).
    TIncisoList Incisos;
    // The pieces waiting to enter a set, one list per kind.
    THardwareList CPUs, Monitores, Mouses, Notebooks, Tablets, Modems, Teclados, Smartphones, Roteadores;

    // Creates the item (TipoMPB from the first character of the text: "C" 1, "T" 2, "S" 3,
    // "R" 4, anything else 0) and classifies it.
    void AdicionaItem(int NCM, int Quantidade, double Valor, const QString &Item, const QDateTime &Data,
                      const QString &TipoMPB, bool PPB);
    // The first rule whose NCM matches decides: when its condition holds the item is kept and
    // its pieces are created Quantidade times each; otherwise (or when no rule matches) the
    // item is dropped and never zero-rated.
    void Classifica(std::unique_ptr<TItemFiscal> item);
    // Forms the sets: sorts the pieces by value, then categories II, V, VI, III, IV, I, VII,
    // VIII; only pieces sold before 01/01/2016 qualify.
    void Processa();
    // Hands the kept items, with their Isentos counters, to the caller; the classifier goes on
    // with an empty list.
    std::unique_ptr<TItemFiscalList> ItensFiscais();
    // Empties the pieces, the items and the sets for the next evaluation.
    void Limpa();
    // The cap of a category ("Inciso I" ... "Inciso VIII", without regard to case).
    double Teto(const QString &nome) const;
    // Position of the first set with exactly that key, or -1.
    int LocalizaConjunto(const QString &chave) const;

    // A piece of a type-1 all-in-one goes only with pieces of the same all-in-one item
    // (the same Item key); a piece of no such all-in-one only with pieces of none.
    static bool CompativelTipoC(const THardware &a, const THardware &b);
    // The same for pieces of all-in-ones of the other types (origin 2).
    static bool CompativelTipoOutro(const THardware &a, const THardware &b);

    const TItemFiscalList &Itens() const { return *itens_; }
    const TConjuntoList &Conjuntos() const { return conjuntos_; }
    Connection *Conexao() const { return conexao_.get(); }

private:
    struct PecaNaLista {
        THardwareList *lista;
        THardware *peca;
    };

    void leTetos();
    void Ordena();
    template <class Peca, class Conjunto, class Condicao>
    void processaPecaUnica(THardwareList &lista, const QString &categoria, Condicao condicao);
    void processaIncisoIII();
    void processaIncisoIV();
    // Marks the pieces used, counts one zero-rated unit on each distinct item given, adds the
    // set (or raises the quantity of the set of the same key) and takes the pieces out of
    // their lists.
    void registra(std::unique_ptr<TConjunto> conjunto, std::initializer_list<PecaNaLista> pecas,
                  std::initializer_list<TItemFiscal *> itens);

    std::unique_ptr<Connection> conexao_;
    std::unique_ptr<TItemFiscalList> itens_;
    TConjuntoList conjuntos_;
    // Pieces taken out of their lists into a set, kept until Limpa (the sets point at them).
    THardwareList usadas_;
};
