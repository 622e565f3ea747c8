// The manager reads the day of the jogger trousers in the product's history.
#include "dia_da_loja.h"

#include "shell/ljddomin.h"
#include "stock/ljdhispro.h"
#include "stock/ljfhispro.h"
#include "support/screenshot.h"

#include <QCheckBox>
#include <QColor>
#include <QDate>
#include <QDateEdit>
#include <QPushButton>

namespace diadaloja {

namespace {

// Every row of the screen's query as "col1|col2|...", each value as its field gives it, trimmed.
QStringList DaTela(Query *q, const QStringList &colunas)
{
    QStringList l;
    if (!q || !q->Active())
        return l;
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList v;
        for (const QString &c : colunas)
            v << q->FieldByName(c).AsString().trimmed();
        l << v.join(u'|');
    }
    return l;
}

// A number as "6" or "55.1".
QString Numero(Query *q, const char *campo) { return QString::number(q->FieldByName(QLatin1String(campo)).AsFloat()); }

} // namespace

// The manager opens "Histórico" and searches each item of the joggers over the last month, with
// the average-cost movements of branch 001 item by item: the registration by the clerk and the
// reference changed at the receipt ("Alterações Cadastrais"), today's purchase ("Últimas
// Compras"), the profit the price was formed from ("Histórico das Alterações" of the prices),
// the purchase, the inventory's difference and the sales among the movements, each balance
// following the one before, and the balance of branch 001 ("Saldo de Estoque").
void DiaDaLoja::GerenteConsultaOHistorico()
{
    const QString hoje = QDate::currentDate().toString(u"dd/MM/yyyy"_s);
    const QString inclusao = u"CADASTRO|Inclusão"_s, lucro = u"PRECIFICADOR|PERLUC: (vazio) -> 40.0000"_s;
    const QString novaReferencia = u"RECEBEDOR|REFPRO: JOG900-AZ-G -> "_s + dia.novaReferencia;
    ASSERT_NO_FATAL_FAILURE(ConsultaOHistorico(
        {
            {u"JOG900-PT-M"_s, {hoje + u"|6|58"_s}, {u"Compra|1/77501|6"_s, u"Venda De Mercadoria|1-001-2201|-1"_s},
             u"5"_s, {inclusao}, {lucro}},
            {u"JOG900-PT-G"_s, {hoje + u"|6|58"_s}, {u"Compra|1/77501|6"_s, u"Venda De Mercadoria|1-001-2202|-2"_s},
             u"4"_s, {inclusao}, {lucro}},
            {u"JOG900-AZ-M"_s, {hoje + u"|4|55.1"_s},
             {u"Compra|1/77501|4"_s, u"Saída|001/"_s + dia.inventario.trimmed() + u"|-1"_s}, u"3"_s, {inclusao}, {lucro}},
            {dia.novaReferencia, {hoje + u"|4|58"_s},
             {u"Compra|1/77501|4"_s, u"Venda De Mercadoria|1-001-2202|-1"_s}, u"3"_s, {inclusao, novaReferencia}, {lucro}},
        },
        {novaReferencia}, u"dia_historico_produto"_s));
}

// "Histórico" searched for each item of the list: "Alterações Cadastrais" holds the first lines
// of the changes given ("user|first line") and of none of the others that appear only on other
// items (alheias); "Últimas Compras" the purchases as "date|quantity|value", newest first; the
// prices' "Histórico das Alterações" the first lines given; "Saldo de Estoque" the balance of
// branch 001's main stock; "Custo Médio" the branch's movements as "nature|document|quantity",
// each balance the one before plus its quantity, the last one the branch's balance, and painted
// as resting on a stock that went below zero only on the rows given ("nature|document").
void DiaDaLoja::ConsultaOHistorico(const QList<Historico> &esperados, const QStringList &alheias, const QString &tela)
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kGerente));
    auto *historico = AbrePeloMenu<TFrmhispro>(u"ProdutosHistorico"_s, u"Frmhispro"_s);
    ASSERT_NE(historico, nullptr);
    auto *paginas = Em<QTabWidget>(historico, "PageControl1");
    TDmhispro &dados = historico->Dados();
    // the sub-stock 0's column of the balance page
    int principal = 0;
    const auto estoques = dados.Estoques();
    for (int i = 0; i < estoques.size(); ++i)
        if (estoques.at(i).first == 0)
            principal = i + 1;
    ASSERT_GT(principal, 0);
    DefineValorComboDominio(Em<QComboBox>(historico, "ComboFilCusMed"), u"001"_s);
    Em<QCheckBox>(historico, "ckConsolidado")->setChecked(false);

    for (const Historico &e : esperados) {
        SCOPED_TRACE(e.refpro.toStdString());
        Em<QDateEdit>(historico, "DtInicial")->setDate(QDate::currentDate().addDays(-30));
        Em<QDateEdit>(historico, "DtFinal")->setDate(QDate::currentDate());
        auto *referencia = Em<QLineEdit>(historico, "ComboCodRef");
        referencia->setFocus();
        referencia->clear();
        QTest::keyClicks(referencia, e.refpro);
        QTest::mouseClick(Em<QPushButton>(historico, "btPesquisar"), Qt::LeftButton);
        QApplication::processEvents();
        for (int p : {1, 2, 3, 4, 6}) {
            paginas->setCurrentIndex(p);
            QApplication::processEvents();
        }
        EXPECT_EQ(Avisos(), QStringList());

        // "Alterações Cadastrais": the first line of each change, who made it
        QStringList alteracoes;
        for (const QString &l : DaTela(dados.TLProTLGra, {u"APEUSU"_s, u"MSGLOG"_s}))
            alteracoes << l.section(u'\n', 0, 0).section(u" [Usuarios"_s, 0, 0);
        for (const QString &a : e.alteracoes)
            EXPECT_TRUE(alteracoes.contains(a)) << a.toStdString() << " / " << alteracoes.join(u" / ").toStdString();
        for (const QString &a : alheias)
            if (!e.alteracoes.contains(a))
                EXPECT_FALSE(alteracoes.contains(a)) << a.toStdString();
        // "Últimas Compras"
        QStringList compras;
        Query *c = dados.Compras;
        for (c->First(); !c->Eof(); c->Next())
            compras << c->FieldByName(u"DATA"_s).AsDateTime().date().toString(u"dd/MM/yyyy"_s) + u'|' + Numero(c, "QTDE") +
                           u'|' + Numero(c, "VALOR");
        EXPECT_EQ(compras, e.compras);
        // the prices' "Histórico das Alterações"
        QStringList precos;
        for (const QString &l : DaTela(dados.TLPre, {u"APEUSU"_s, u"MSGLOG"_s}))
            precos << l.section(u'\n', 0, 0);
        for (const QString &p : e.precos)
            EXPECT_TRUE(precos.contains(p)) << p.toStdString() << " / " << precos.join(u" / ").toStdString();
        // "Saldo de Estoque" of branch 001
        Query *s = dados.qrDin_Saldo;
        ASSERT_TRUE(s->Locate(u"CODFIL"_s, u"001"_s));
        EXPECT_EQ(Numero(s, QStringLiteral("QTD%1").arg(principal).toLatin1().constData()),
                  e.principal.isEmpty() ? e.saldo : e.principal);
        // "Custo Médio": the movements (those of one second in the screen's own order), each
        // balance the one before plus the quantity, the last one the item's balance
        QStringList movimentos, vermelhos;
        double saldo = 0;
        Query *m = dados.qrDin_CusMed;
        DBGrid *custos = Em<DBGrid>(historico, "GrdCusMed");
        for (m->First(); !m->Eof(); m->Next()) {
            const QString natureza = m->FieldByName(u"NATURE"_s).AsString().trimmed() + u'|' +
                                     m->FieldByName(u"DOCUME"_s).AsString().trimmed();
            if (custos->CellColors(m->RecNo() - 1, 0, false).background == QColor(Qt::red))
                vermelhos << natureza;
            movimentos << natureza + u'|' + Numero(m, "QTDMOV");
            saldo += m->FieldByName(u"QTDMOV"_s).AsFloat();
            EXPECT_DOUBLE_EQ(m->FieldByName(u"SALDO"_s).AsFloat(), saldo) << movimentos.last().toStdString();
        }
        movimentos.sort();
        EXPECT_EQ(movimentos, e.movimentos);
        EXPECT_EQ(QString::number(saldo), e.saldo);
        EXPECT_EQ(vermelhos, e.vermelhos);
        if (e.refpro == esperados.last().refpro)
            SalvaTela(historico, tela);
        QTest::mouseClick(Em<QPushButton>(historico, "btDesfaz"), Qt::LeftButton);
        QApplication::processEvents();
    }
    Fecha(u"Frmhispro"_s);
}

// At the end of the second day the manager finds both days in each item's history: the
// registration and the second day's changes, the two purchases (the newest first, at the new
// cost), the two price formations and the registration clerk's new price, and among the
// movements both days' purchases, sales and counts, the two black G moved to the showroom out of
// the main stock's balance and still in the branch's; the blue G's
// first purchase shown as resting on a stock gone below zero, as the count applied at its own
// earlier date took one out before any had come.
void DiaDaLoja::GerenteConsultaOsDoisDias()
{
    const QString hoje = QDate::currentDate().toString(u"dd/MM/yyyy"_s);
    const QString inclusao = u"CADASTRO|Inclusão"_s, lucro = u"PRECIFICADOR|PERLUC: (vazio) -> 40.0000"_s;
    const QString inventario = u"001/"_s + dia.inventario.trimmed(), inventario2 = u"001/"_s + dia.inventario2.trimmed();
    const QString desativado = u"CADASTRO|GRAATI: T -> F"_s;
    ASSERT_NO_FATAL_FAILURE(ConsultaOHistorico(
        {
            {u"JOG900-PT-M"_s,
             {hoje + u"|4|61"_s, hoje + u"|6|58"_s},
             {u"Compra|1/77501|6"_s, u"Compra|1/77502|4"_s, u"Entrada|"_s + inventario2 + u"|1"_s,
              u"Venda De Mercadoria|1-001-2201|-1"_s, u"Venda De Mercadoria|1-001-2204|-1"_s},
             u"9"_s,
             {inclusao},
             {lucro, u"CADASTRO|PRECOV: 129.9000 -> 139.9000"_s}},
            {u"JOG900-PT-G"_s,
             {hoje + u"|4|61"_s, hoje + u"|6|58"_s},
             {u"Compra|1/77501|6"_s, u"Compra|1/77502|4"_s, u"Venda De Mercadoria|1-001-2202|-2"_s,
              u"Venda De Mercadoria|1-001-2204|-1"_s},
             u"7"_s,
             {inclusao},
             {lucro},
             {},
             u"5"_s},
            {u"JOG900-AZ-M"_s,
             {hoje + u"|4|55.1"_s},
             {u"Compra|1/77501|4"_s, u"Saída|"_s + inventario + u"|-1"_s},
             u"3"_s,
             {inclusao, desativado},
             {lucro}},
            {kItemNovo.refpro,
             {hoje + u"|3|61"_s},
             {u"Compra|1/77502|3"_s, u"Venda De Mercadoria|1-001-2203|-1"_s},
             u"2"_s,
             {inclusao},
             {}},
            {dia.novaReferencia,
             {hoje + u"|2|61"_s, hoje + u"|4|58"_s},
             {u"Compra|1/77501|4"_s, u"Compra|1/77502|2"_s, u"Saída|"_s + inventario2 + u"|-1"_s,
              u"Venda De Mercadoria|1-001-2202|-1"_s, u"Venda De Mercadoria|1-001-2204|-1"_s},
             u"3"_s,
             {inclusao},
             {lucro},
             {u"Compra|1/77501"_s}},
        },
        {desativado}, u"dia2_historico_produto"_s));
}

} // namespace diadaloja
