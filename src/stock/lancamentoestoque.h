// Posting of manual stock entries and sub-stock transfers: the working rows a user typed
// (Lancamento) are checked row by row, checked for enough stock (with the supervisor's
// override for shortages), completed, transfers mirrored into a second list (Transferencia)
// and written to TT_LAN in one transaction. No window: the entry screen's grid sits on top.
#pragma once
#include "foundation/ljuvalidacaoestoque.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <memory>

class Connection;
class Query;

// The print-out of the rows just written: the entry screen supplies it; tests record it.
class ImpressaoLancamentos {
public:
    virtual ~ImpressaoLancamentos() = default;
    // The rows as written (working rows, then the mirrored ones); layout is the report layout
    // chosen in the OK button's menu, empty for the standard one.
    virtual void Imprime(Query &lancamentos, Query &transferencias, const QString &layout) = 0;
};

class TLancamentoEstoque {
public:
    // Balances are read on the session connection; the rows are written on the shared one.
    TLancamentoEstoque();
    TLancamentoEstoque(Connection &geral, Connection &sessao);
    ~TLancamentoEstoque();

    // The working rows (every TT_LAN column but SEQUEN, and the working columns) and the
    // mirrored destination rows of transfers of the last posting.
    Query &Lancamento() { return *lancamento_; }
    Query &Transferencia() { return *transferencia_; }

    // The screen's entry date-time picker: empty (null) or its value.
    QDateTime DataLancamento;
    // The station's local clock, read when the picker shows a date at 00:00:00.
    std::function<QTime()> Relogio = [] { return QTime::currentTime(); };
    // Closes the grid's cell editor so that a pending value is taken (the screen sets it).
    std::function<void()> FechaEditor;
    // Where a refusal leaves the user: the row (1-based) and the column to edit (empty: only
    // the grid takes the focus).
    std::function<void(int linha, const QString &coluna)> FocaGrade;
    // Told as each stage of a posting ends: "verificacoes" (the row checks), "suficiencia"
    // (the stock check and its override), "travas" (the balance rows and batches locked and read
    // again), "insercao" (the rows written by their one statement, with the balance triggers),
    // "gravacao" (the transaction committed). Timings only.
    std::function<void(const char *etapa)> AoConcluirEtapa;
    // The print-out after "Salva e Imprime"; without one nothing is printed.
    ImpressaoLancamentos *Impressao = nullptr;

    // The OK button's menu: "Salva" and "Salva e Imprime" as checked, and the print flag.
    bool SalvaMarcado = true;
    bool SalvaImprimeMarcado = false;
    bool ImprimeAoGravar() const { return imprime_; }
    const QString &LayoutImpressao() const { return layout_; }

    // Posts every working row; true when rows were written.
    bool btOkClick();
    // "Salva": posts without printing.
    bool SalvaClick();
    // "Padrão" under "Salva e Imprime": posts and prints with the standard layout.
    bool PadraoClick();
    // A report layout chosen from the OK button's menu: posts and prints with it.
    bool mnLanEstRBEventItem(const QString &layout);

    // The stock-sufficiency entries of the rows that take stock out: mode 1 per item and
    // sub-stock, mode 2 per item, sub-stock and batch. The caller owns the list.
    TValidacaoEstoqueList *MontaValidacaoEstoque(int modo);
    void ValidaEstoque(TValidacaoEstoqueRetorno &retorno);

    // The caption of the warnings.
    static const QString kAviso;
    // The refusal of a posting without an entry date (no row is written then).
    static const QString kSemData;

private:
    struct Completa;
    bool posta();
    bool verificaLinha(bool &janelaVerificada, QString &hora);
    bool dentroDaJanelaDoUsuario();
    void recusa(const QString &mensagem, const QString &coluna, bool focaColuna);
    QString composicaoData();
    // The server's clock, read on the connection the rows are written on.
    QDateTime horaServidor();
    // Inside the transaction: the balances of the entries that had enough stock when checked
    // are locked and read again; the lines of those another posting has made short since.
    QString verificaNovamente(const TValidacaoEstoqueList &produtos, const TValidacaoEstoqueList &lotes,
                              const QList<QVariantMap> &linhas);
    void criaListas();

    Connection &geral_;
    Connection &sessao_;
    std::unique_ptr<Query> lancamento_;
    std::unique_ptr<Query> transferencia_;
    // The entries of the last sufficiency check, with the balances read then.
    std::unique_ptr<TValidacaoEstoqueList> verificadosProduto_;
    std::unique_ptr<TValidacaoEstoqueList> verificadosLote_;
    bool imprime_ = false;
    QString layout_;
};
