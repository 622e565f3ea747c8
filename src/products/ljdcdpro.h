// TdmProduto: the data of the product registration screen. The product row, its grade items and
// every child list, each an editable dataset in cached updates written through its own update
// object only when the screen saves; the lookups the screen's controls are bound to; and the
// defaults and guards new rows get. One instance, dmProduto, lives as long as the program.
#pragma once
#include "foundation/ljuescritaconjunto.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Connection;
class Query;
class TLOJARAUpdateSQL;
class UpdateObject;

class TdmProduto : public QObject {
    Q_OBJECT
public:
    explicit TdmProduto(QObject *owner = nullptr);
    ~TdmProduto() override;

    // --- the editable datasets (cached updates), on the shared database
    Query *Produto, *Grade, *PxF, *Kit, *RefCompra, *Preco, *RefVenda, *qr_Estoque, *Descontos, *qrDin_SugVen,
        *Similares, *qrIUF, *qrIMU, *qrIFO, *qr_Nut, *qr_Itp, *GradeTP, *ProdutoTP, *UsoGeral;
    TLOJARAUpdateSQL *UpdatePRO, *UpdateGrade, *UpdatePxF, *UpdateKit, *UpdateRef, *UpdatePreco, *UpdateRefVenda,
        *UpdateEstoque, *UpdateDescontos, *UpdateSugVen, *UpdateSimilares, *upIUF, *upIMU, *upIFO, *up_Nut, *up_Itp,
        *UpdateGradeTP, *UpdateProdutoTP, *UpdUsoGeral;

    // --- read-only datasets
    Query *Marca, *Filial, *Substituido, *Provedor, *GradeKit, *ProdutoKit, *ReferenciaPro, *BuscaRef, *BuscaPro,
        *qrDin_REF, *TabelaPreco, *qr_CodigoSaldo, *CabGrade, *D_EAN, *qrUFFIL, *qrCIDFIL, *qrIRE, *qr_CTA_VENEST,
        *qr_CTA_COMEST, *qrCusto, *CFG, *CTR, *qrProdutor, *Desativa, *qr_Mon, *qrDin_ExecIPIICM;
    Query *qrUsoGeral;   // scratch, on the session connection

    // The editable datasets, in the order of the table above; each reads one product.
    QList<Query *> Editaveis() const;
    // The datasets that read the product's rows by FILMAT and CODMAT.
    QList<Query *> DoProduto() const;
    // Binds the product key (as stored) to one dataset's parameters and opens it again.
    void AbreParaProduto(Query &dataSet, const QString &filmat, const QString &codmat);

    // The states of the screen the handlers read and set (the screen installs them).
    struct Tela {
        // the product's grade type has a balance subdivision (TD_SUB.CODSAL)
        std::function<bool()> SubdivisaoSaldo;
        // grade page: the tabs that follow Grade and PxF; the grade type choice
        std::function<void(const QString &aba, bool habilitada)> HabilitaAba;
        std::function<void()> MostraAbaItens;
        std::function<void(bool)> HabilitaTipoGrade;
        // Bloqueia of the grade items (false unlocks, true locks again)
        std::function<void(bool)> BloqueiaGrade;
        // the main page shows the grade tab
        std::function<bool()> AbaGradeVisivel;
        // the suggestion panel of a kind ("0", "1", "2" or empty)
        std::function<void(const QString &)> MostraPainelSugestao;
        // the class-level labels
        std::function<void(const QStringList &)> RotulosClasses;
    } tela;

    // The tabs of the grade page that follow Grade (and PxF for the purchase data).
    static const QStringList &AbasDaGrade();

    // Handlers of the defaults-and-guards table.
    void GradeAfterInsert();
    void PxFAfterInsert();

    // What a list's update object writes, for writing many of its rows in one statement: the
    // table, the columns of a new row, the columns a change sets, the key of a change and of a
    // removal, and the columns a change or removal finds as read (null-safely). None for the
    // custom lists, whose statements follow the installation's own columns.
    using Escrita = EscritaEmConjunto::Tabela;
    static const Escrita *EscritaDe(const UpdateObject *atualizacao);

    // Gives the numeric fields of an editable dataset the limits of their columns (precision
    // and scale of the table it writes), so a number beyond its column is refused as it is
    // typed; a field that already has limits keeps them. Runs whenever one of them opens.
    void LimitaNumeros(Query &dataSet);

private:
    void criaEditaveis();
    void criaLeitura();
    void instalaEventos();
    Query *novaConsulta(const QString &nome, const QStringList &sql, Connection *conexao = nullptr);
    TLOJARAUpdateSQL *novaAtualizacao(const QString &nome, Query *dataSet);
    // The item guard of Kit, GradeTP and RefVenda: a message and an abort without a usable item.
    void ExigeItemGrade();
    // table -> column -> (precision, scale) of the numeric columns, read at the first open
    std::optional<QHash<QString, QHash<QString, QPair<int, int>>>> precisoes_;
};

// The program's instance (created at start-up through the form factory).
extern TdmProduto *dmProduto;
