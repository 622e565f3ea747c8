// One day of the demo store, one database, one product: the registration clerk registers a
// new pair of jogger trousers in two colours and two sizes; the buyer orders them from the
// purchase suggestion and corrects an instalment of the stored order; the receiving clerk
// receives the order and corrects a count of the stored receipt; the stock clerk counts them and
// applies the count; the pricing clerk forms and programs their price from the purchase; the
// till sells a pair at the counter and a DAV for delivery (written by the till program); the
// dispatcher puts the DAV's store-delivered pair on a load in the load distribution, the picker
// picks the others by their barcodes, the packer packs the DAV, and once it is invoiced the
// dispatcher makes the load's manifest with its note; the product's history shows the day.
// On the second day, on the same database, each comes back to what the first stored: the
// registration clerk changes the saved product (a supplier reference, a price, an item switched
// off, one added, a barcode moved to another item); the buyer orders again at a new cost with
// the order's discount, freight and suggested instalments, and once the order is authorised the
// suggestion counts it as pending; the receiving clerk receives it in part and corrects the
// stored receipt, the booked invoice's costs becoming the last purchase's; the stock clerk
// counts a surplus and a shortage and applies the count at its own date, and moves stock to
// another sub-stock; the pricing clerk forms the price from the second purchase; the till sells
// again and changes and cancels a DAV, and the dispatcher, picker and packer deliver another,
// one item short; the manager finds both days in the history.
// Each person logs in with the permissions the database gives them and opens each screen from
// its menu item; after each step another station reads the tables, and at the end of each day
// the balances are what a full rebuild of them gives.
#pragma once
#include "road/dia_de_compras.h"

#include "platform/widgets/dbgrid.h"
#include "products/ljfcdpro.h"
#include "purchasing/ljfcdped.h"
#include "purchasing/ljfrecpro.h"
#include "shipping/ljfsepme.h"
#include "support/celula_grade.h"
#include "support/teclado.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

namespace diadaloja {

using namespace Qt::StringLiterals;

// The new product's items: colour and size of grade 1 ("COR E TAMANHO"), the grade reference,
// its barcode and the supplier's reference.
struct Item {
    int cor, tam;
    QString refpro, barras, refFornecedor;
};
inline const Item kItens[] = {
    {1, 12, u"JOG900-PT-M"_s, u"7891234519016"_s, u"SA-JG90-PT-M"_s},
    {1, 13, u"JOG900-PT-G"_s, u"7891234519023"_s, u"SA-JG90-PT-G"_s},
    {3, 12, u"JOG900-AZ-M"_s, u"7891234519030"_s, u"SA-JG90-AZ-M"_s},
    {3, 13, u"JOG900-AZ-G"_s, u"7891234519047"_s, u"SA-JG90-AZ-G"_s},
};

// The item the registration clerk adds on the second day: the black P.
inline const Item kItemNovo{1, 11, u"JOG900-PT-P"_s, u"7891234519061"_s, u"SA-JG90-PT-P"_s};

// What the manager expects of an item in the product's history.
struct Historico {
    QString refpro;
    QStringList compras;      // "Últimas Compras": "date|quantity|value", newest first
    QStringList movimentos;   // "Custo Médio": "nature|document|quantity", sorted
    QString saldo;            // the balance of branch 001
    QStringList alteracoes;   // among "Alterações Cadastrais": "user|first line"
    QStringList precos;       // among the prices' "Histórico das Alterações": "user|first line"
    QStringList vermelhos = {};   // the movements painted as resting on a stock gone negative
    QString principal = {};   // the balance of its main stock, when not the branch's
};

// What the day's documents are, once made: kept as the walk goes, read by the later steps.
struct Dia {
    QString codmat;       // the product's code, as stored (5 places)
    QString pedido;       // the purchase order's number, as stored (8 places)
    QString novaReferencia;   // the reference the receiving clerk typed
    QString inventario;   // the inventory's number, as stored
    QString dav;          // the DAV's number, as stored (8 places)
    QString nota;         // the sale document of the DAV's invoice (sequence, 10 places)
    QString carga;        // the load of the distribution, then its manifest (10 places)
    // the second day
    QString pedido2;      // the second purchase order's number, as stored
    QString inventario2;  // the second inventory's number, as stored
    QString dav2;         // the second day's DAV to deliver (8 places)
    QString carga2;       // the second day's load (10 places)
};

// Typing, as a person does.
using teclado::Em;
using teclado::Escolhe;
using teclado::Escreve;
using teclado::MostraPaginas;
using teclado::Tecla;

class DiaDaLoja : public road::DiaDeCompras {
protected:
    static void SetUpTestSuite();

    // ---- the steps of the day, in order
    void CadastroRegistraOProduto();
    void CompradorPedePelaSugestao();
    void CompradorCorrigeUmaParcela();
    void GerenteAutorizaOPedido(const QString &numero);
    void RecebedorRecebeOPedido();
    void RecebedorCorrigeUmaContagem();
    void NotaDoFornecedorLancada();
    void EstoquistaContaOProduto();
    void PrecificadorFormaEProgramaOPreco();
    void CaixaVende();
    void ExpedidorDistribuiACarga();
    void SeparadorSeparaODav();
    void EmbaladorEmbalaODav();
    void DavFaturado();
    void ExpedidorFazORomaneio();
    void GerenteConsultaOHistorico();
    void SaldosIguaisAReconstrucao();

    // ---- the second day, in order
    void CadastroAlteraOProduto();
    void CompradorPedeDeNovo();
    void CompradorVeOPedidoPendente();
    void RecebedorRecebeEmParte();
    void EstoquistaContaDeNovoEMoveParaAVitrine();
    void PrecificadorFormaDeNovo();
    void CaixaVendeDeNovo();
    void ExpedidorDistribuiDeNovo();
    void SeparadorSeparaComFalta();
    void EmbaladorEmbalaOQueFoiSeparado();
    void DavFaturadoEmParte();
    void GerenteConsultaOsDoisDias();

    // ---- the screens the steps share
    TfrmProduto *AbreOProduto(TfrmProduto *tela = nullptr);
    TfrmPedCompra *NovoPedido(QString &numero);
    QString GeraInventario(TfrmInventario *inventario, const QString &titulo, const QString &tela);
    void DigitaContagens(TfrmInventario *inventario, const QMap<QString, QString> &contados, const QString &tela);
    void FormaEProgramaOPreco(const QString &nota, const QStringList &referencias, QStringList &programados,
                              const QString &tela);
    void DistribuiNaCarga(const QString &dav, int numite, const QString &refpro, QString &numeroCarga,
                          const QString &nomeTela);
    TfrmSeparacaoMer *AbreSeparacao(const QString &dav);
    QString EmbalaODav(const QString &dav, const QStringList &leituras, const QString &tela);
    void ConsultaOHistorico(const QList<Historico> &esperados, const QStringList &alheias, const QString &tela);
    void ImportaPedido(TfrmRecProduto *recepcao, const QString &numero);
    void LancaNota(const QString &nota, const QString &sequen, const QString &pedido);
    void PedePelaSugestao(TfrmPedCompra *pedido, const QMap<QString, QString> &quantidades, QStringList &propostos,
                          QStringList &sugeridos, QStringList *pendentes = nullptr);

    // ---- what another station reads

    // A grade item of the new product by its reference, as a condition on the alias's columns.
    QString DoItem(const QString &alias, const QString &refpro) const;
    // The new product's items, one line each as the statement makes it from the grade item's
    // alias "gra" joined to the table, by reference.
    QStringList PorItem(const QString &coluna, const QString &tabela, const QString &juncao,
                        const QString &onde = QString());
    // The balance rows of the new product in branch 001 as "reference|sub-stock|stock|reserved".
    QStringList Saldos();
    // The user's code (trimmed) of that nickname.
    QString CodigoDe(const QString &apelido);
    // Every balance row, daily summary and batch balance, one line each.
    QStringList FotoDosSaldos();

    static inline Dia dia;
};

} // namespace diadaloja
