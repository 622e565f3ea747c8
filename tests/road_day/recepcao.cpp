// The receiving clerk receives the order at "Recepção" and corrects a count of the stored
// receipt; the program that books supplier invoices books the invoice.
#include "dia_da_loja.h"

#include "purchasing/ljdrecpro.h"
#include "purchasing/ljfbuscaped.h"
#include "purchasing/ljfrecpro.h"
#include "support/screenshot.h"

#include <QAction>
#include <QDialog>
#include <QToolButton>

namespace diadaloja {

namespace {

const QString kNota = u"77501"_s;
const QString kNovaReferencia = u"JOG901-AZ-G"_s;

// The receipt of the invoice: its items as "reference|count", by reference.
QString SqlRecebidos(const QString &nota)
{
    return (
        u"SELECT gra.refpro || '|' || to_char(irc.qtdite, 'FM9990.##') FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen)"
        " JOIN tt_gra gra ON gra.filmat = irc.filmat AND gra.codmat = irc.codmat AND gra.codcor = irc.codcor"
        " AND gra.codtam = irc.codtam WHERE rcp.codfor = '   102' AND btrim(rcp.numnot) = '%1' ORDER BY 1"_s.arg(nota));
}

// What a receipt leaves as it is: the balances, the movements, the entries, the purchases and
// what the orders received.
const QString kSqlEstoqueEPedidos =
    u"SELECT (SELECT count(*) FROM tt_lan) || '|' || (SELECT count(*) FROM tr_mov) || '|' || "
    "(SELECT COALESCE(sum(qtdest), 0) FROM tt_sal) || '|' || (SELECT count(*) FROM tt_ico) || '|' || "
    "(SELECT COALESCE(sum(qtdent), 0) FROM tt_ipe) || '|' || (SELECT string_agg(flgest, '' ORDER BY codfil, numped) FROM tt_ped)"_s;

// The receipt's keys typed into the screen: branch, supplier, series, subseries, number.
void DigitaChave(TfrmRecProduto *recepcao, const QString &nota = kNota)
{
    auto *filial = Em<QComboBox>(recepcao, "EditFilial");
    ASSERT_NE(filial, nullptr);
    filial->setCurrentIndex(filial->findData(u"001"_s));
    Escreve(recepcao, "ComboDlgFor", u"102"_s, Qt::Key_Return);
    Escreve(recepcao, "edNroSerie", u"1"_s, Qt::Key_Return);
    Escreve(recepcao, "edSubserie", QString(), Qt::Key_Return);
    Escreve(recepcao, "edNroNota", nota, Qt::Key_Return);
}

// The line of the grade item (colour and size) in the receipt's items.
int LinhaDoItem(Query &itens, int cor, int tam)
{
    for (int linha = 0; linha < itens.RecordCount(); ++linha) {
        itens.SetRecNo(linha + 1);
        if (itens.FieldByName(u"CODCOR"_s).AsInteger() == cor && itens.FieldByName(u"CODTAM"_s).AsInteger() == tam)
            return linha;
    }
    return -1;
}

} // namespace

// "Pedidos": the order typed into the search, searched and confirmed; its items become the
// receipt's lines.
void DiaDaLoja::ImportaPedido(TfrmRecProduto *recepcao, const QString &numero)
{
    bool importado = false;
    aoAbrirDialogo = [&](QDialog &d) {
        auto *busca = qobject_cast<TfrmBuscaPedidos *>(&d);
        ASSERT_NE(busca, nullptr) << d.objectName().toStdString();
        Query &digitados = *busca->Dados->qrDin_BuscaVazia;
        digitados.Append();
        digitados.FieldByName(u"CODFIL"_s).SetValue(u"001"_s);
        digitados.FieldByName(u"NUMPED"_s).SetValue(numero.trimmed());
        digitados.Post();
        busca->btPesquisaClick();
        busca->btConfirmaClick();
        importado = true;
    };
    Em<QToolButton>(recepcao, "btnPedidos")->click();
    aoAbrirDialogo = nullptr;
    QApplication::processEvents();
    EXPECT_TRUE(importado);
    EXPECT_EQ(Avisos(), QStringList());
}

// The receiving clerk opens "Recepção", types the keys of the supplier's invoice 77501 and
// imports the authorised order ("Pedidos"); she counts each item: one black G is missing, and
// the blue G came with the supplier's new label, whose code she types as the item's new
// reference; F12. Another station reads the receipt as counted, the blue G answering to the
// new reference and keeping the old one as a barcode; the receipt moved no stock and no order.
void DiaDaLoja::RecebedorRecebeOPedido()
{
    const QString antes = Valor(kSqlEstoqueEPedidos).toString();
    ASSERT_NO_FATAL_FAILURE(Entra(road::kRecebedor));
    auto *recepcao = AbrePeloMenu<TfrmRecProduto>(u"MenuRecepcao"_s, u"frmRecProduto"_s);
    ASSERT_NE(recepcao, nullptr);
    ASSERT_NO_FATAL_FAILURE(DigitaChave(recepcao));
    ASSERT_TRUE(recepcao->EmEdicao()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());

    ASSERT_NO_FATAL_FAILURE(ImportaPedido(recepcao, dia.pedido));
    TdmRecProduto *dados = dmRecProduto;
    ASSERT_NE(dados, nullptr);
    Query &itens = *dados->Item;
    ASSERT_EQ(itens.RecordCount(), 4);

    auto *grade = Em<DBGrid>(recepcao, "gdItens");
    const QMap<QString, QString> contados{{u"JOG900-PT-M"_s, u"6"_s}, {u"JOG900-PT-G"_s, u"5"_s},
                                          {u"JOG900-AZ-M"_s, u"4"_s}, {u"JOG900-AZ-G"_s, u"4"_s}};
    for (const Item &item : kItens) {
        SCOPED_TRACE(item.refpro.toStdString());
        const int linha = LinhaDoItem(itens, item.cor, item.tam);
        ASSERT_GE(linha, 0);
        ASSERT_TRUE(DigitaCelulaGrade(grade, linha, u"QTDITE"_s, contados[item.refpro]));
        if (item.refpro == u"JOG900-AZ-G"_s)
            ASSERT_TRUE(DigitaCelulaGrade(grade, linha, u"NOVAREF"_s, kNovaReferencia));
    }
    EXPECT_EQ(Avisos(), QStringList());
    SalvaTela(recepcao, u"dia_recepcao"_s);
    Tecla(recepcao, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(recepcao->EmEdicao());
    dia.novaReferencia = kNovaReferencia;

    EXPECT_EQ(Linhas(SqlRecebidos(kNota)), (QStringList{u"JOG900-AZ-M|4"_s, u"JOG900-PT-G|5"_s, u"JOG900-PT-M|6"_s,
                                                  kNovaReferencia + u"|4"_s}));
    EXPECT_EQ(Valor(kSqlEstoqueEPedidos).toString(), antes);
    // the blue G answers to the new reference; the old one stays one of its barcodes
    EXPECT_EQ(Valor(u"SELECT count(*) FROM tt_gra WHERE refpro = 'JOG900-AZ-G'"_s).toInt(), 0);
    EXPECT_EQ(Linhas(u"SELECT trim(ean.codean) || '|' || ean.usoean FROM tt_ean ean JOIN tt_gra gra"
                     " ON gra.filmat = ean.filmat AND gra.codmat = ean.codmat AND gra.codcor = ean.codcor"
                     " AND gra.codtam = ean.codtam WHERE gra.refpro = '%1' ORDER BY 1"_s.arg(kNovaReferencia)),
              (QStringList{u"7891234519047|1"_s, u"JOG900-AZ-G|0"_s}));
    Fecha(u"frmRecProduto"_s);
}

// The missing black G turns up in another box: the clerk opens the stored receipt again by its
// keys, types 6 for it and saves; another station reads every count, the corrected one and
// those left as they were.
void DiaDaLoja::RecebedorCorrigeUmaContagem()
{
    auto *recepcao = AbrePeloMenu<TfrmRecProduto>(u"MenuRecepcao"_s, u"frmRecProduto"_s);
    ASSERT_NE(recepcao, nullptr);
    ASSERT_NO_FATAL_FAILURE(DigitaChave(recepcao));
    ASSERT_TRUE(recepcao->EmEdicao()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());
    Query &itens = *dmRecProduto->Item;
    ASSERT_EQ(itens.RecordCount(), 4);
    const int linha = LinhaDoItem(itens, 1, 13);
    ASSERT_GE(linha, 0);
    EXPECT_EQ(itens.FieldByName(u"QTDITE"_s).AsFloat(), 5);
    ASSERT_TRUE(DigitaCelulaGrade(Em<DBGrid>(recepcao, "gdItens"), linha, u"QTDITE"_s, u"6"_s));
    Tecla(recepcao, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(recepcao->EmEdicao());
    EXPECT_EQ(Linhas(SqlRecebidos(kNota)), (QStringList{u"JOG900-AZ-M|4"_s, u"JOG900-PT-G|6"_s, u"JOG900-PT-M|6"_s,
                                                  kNovaReferencia + u"|4"_s}));
    Fecha(u"frmRecProduto"_s);
}

// The program that books supplier invoices books invoice 77501 as a purchase, with the counts of
// the receipt at the order's unit values, the order's items as delivered by it, and the
// purchase's price-formation work rows (the taxes and expenses of a sale as the demo's work
// rows carry them). Stamped with the second it is in, as the program's clock stamps: a stamp
// rounded up could fall after the inventory applied within that second.
void DiaDaLoja::NotaDoFornecedorLancada()
{
    ASSERT_NO_FATAL_FAILURE(LancaNota(kNota, u"      7751"_s, dia.pedido));
    // the stock of branch 001 is what was received
    QStringList esperados;
    for (const Item &item : kItens)
        esperados << (item.refpro == u"JOG900-AZ-G"_s ? dia.novaReferencia : item.refpro) + u"|0|"_s +
                         (item.cor == 1 ? u"6"_s : u"4"_s) + u"|0"_s;
    esperados.sort();
    EXPECT_EQ(Saldos(), esperados);
}

// The program that books supplier invoices books the invoice of that number (with the
// purchase's sequence given): the counts of its receipt at the order's unit values and with
// the order's freight per unit; the order's items delivered by what came, an item done when all
// of it came and the order when all its items are; and the purchase's price-formation work rows.
void DiaDaLoja::LancaNota(const QString &nota, const QString &sequen, const QString &pedido)
{
    outra.ExecuteDirect(
        u"INSERT INTO tt_com (codfil, sequen, filfor, codfor, codser, subser, numnot, finnfe, datcmp, datope, flgest)"
        " VALUES ('001', '%2', '001', '   102', '1', NULL, lpad('%3', 9), '1', date_trunc('second', localtimestamp), date_trunc('second', localtimestamp), 'A');"
        "INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov, vlr_cm, vlrcmg,"
        " qtd_cm, cusrep, cusfre, sitmov)"
        " SELECT '001', '%2', row_number() OVER (ORDER BY irc.numite), irc.filmat, irc.codmat, irc.codcor,"
        " irc.codtam, irc.qtdite, round(irc.qtdite * ipe.vlruni, 2), round(irc.qtdite * ipe.vlruni, 2),"
        " round(irc.qtdite * ipe.vlruni, 2), irc.qtdite, ipe.vlruni, round(COALESCE(ipe.vlrfre, 0) / ipe.qtdped, 4), 'N'"
        " FROM tt_irc irc JOIN tt_rcp rcp USING (codfil, sequen)"
        " JOIN tt_ipe ipe ON ipe.codfil = '001' AND ipe.numped = '%1' AND ipe.filmat = irc.filmat"
        " AND ipe.codmat = irc.codmat AND ipe.codcor = irc.codcor AND ipe.codtam = irc.codtam"
        " WHERE rcp.codfor = '   102' AND btrim(rcp.numnot) = '%3';"
        "UPDATE tt_ipe ipe SET qtdent = COALESCE(ipe.qtdent, 0) + ico.qtdmov, filico = ico.codfil, seqico = ico.sequen,"
        " numico = ico.numite, flgest = CASE WHEN COALESCE(ipe.qtdent, 0) + ico.qtdmov >= ipe.qtdite - COALESCE(ipe.qtdcan, 0)"
        " THEN 'E' ELSE ipe.flgest END FROM tt_ico ico WHERE ico.codfil = '001' AND ico.sequen = '%2'"
        " AND ipe.codfil = '001' AND ipe.numped = '%1' AND ipe.filmat = ico.filmat AND ipe.codmat = ico.codmat"
        " AND ipe.codcor = ico.codcor AND ipe.codtam = ico.codtam;"
        "UPDATE tt_ped ped SET flgest = 'E' WHERE codfil = '001' AND numped = '%1' AND NOT EXISTS (SELECT 1 FROM tt_ipe ipe"
        " WHERE ipe.codfil = ped.codfil AND ipe.numped = ped.numped AND ipe.flgest = 'A')"_s.arg(pedido, sequen, nota));
    outra.ExecuteDirect(uR"(
INSERT INTO tw_fpv (codfil, sequen, codser, subser, numnot, numite, docume, datope, datcmp, atu_em, row_num, alterado,
                    filmat, codmat, codcor, codtam, refpro, desmat, espmat, itediv, itesub, orddiv, ordsub,
                    filfor, codfor, nomcli, ultnom, uf_for,
                    qtdmov, vlrmov, vlruni, vlrfre, vlrseg, ipicom, icmcom, vlrsub, vlrtot, descon, outtax, vlrliq,
                    desite, ipiite, icmite, subite, freite, segite, taxite, vlricm, vlripi, compis, comcof,
                    resicm, icmsre, aficus, acrfin, cusaqs, cusrep, perdif, pertot,
                    venpis, vencof, persoc, perive, percom, perope, peropefix, perenc, perire,
                    perluc, precal, preatu, edperluc, edprecal, markup, vlrmrk, acasug, prepsi, atucus, ultela, diaela,
                    subtri)
SELECT doc.codfil, doc.sequen, doc.codser, doc.subser, doc.numnot, doc.numite, doc.docume, doc.datope, doc.datcmp,
       doc.datope, (SELECT COALESCE(max(row_num), 0) FROM tw_fpv) + row_number() OVER (ORDER BY doc.numite), ' ',
       gra.filmat, gra.codmat, gra.codcor, gra.codtam, gra.refpro, pro.desmat, pro.espmat, div.nomite, sub.nomite,
       div.orddiv, sub.ordsub, doc.filfor, doc.codfor, cli.nomcli, cli.ultnom, doc.uf,
       doc.qtdmov, doc.vlrmov, doc.vlruni, 0, 0, 0, doc.icm, 0, doc.vlrmov, 0, 0, doc.vlrmov,
       0, 0, doc.icm, 0, 0, 0, 0, round(doc.vlruni * doc.icm / 100, 4), 0, 0, 0,
       18, 0, 0, 0, round(doc.vlruni * (1 - doc.icm / 100), 4), gra.cusrep,
       round((doc.vlruni * (1 - doc.icm / 100) - gra.cusrep) / nullif(gra.cusrep, 0) * 100, 4), 0,
       1.65, 7.6, 2.88, 18, 3, 5, 2, 0, 1.2,
       30, round(doc.vlruni * (1 - doc.icm / 100) / (1 - 41.33 / 100 - 0.30), 4), NULL, 30,
       round(doc.vlruni * (1 - doc.icm / 100) / (1 - 41.33 / 100 - 0.30), 4), 45,
       round(doc.vlruni * (1 - doc.icm / 100), 4), 'F', gra.prepsi, 'T', 1, 30, '0'
  FROM (SELECT com.codfil, com.sequen, com.codser, com.subser, com.numnot, ico.numite,
               'NF ' || btrim(com.codser) || '/' || btrim(com.numnot) AS docume, com.datope, com.datcmp,
               com.filfor, com.codfor, COALESCE(ifo.uf_ori, 'SP') AS uf, ico.qtdmov, ico.vlrmov,
               round(ico.vlrmov / ico.qtdmov, 4) AS vlruni,
               COALESCE(CASE ifo.uf_ori WHEN 'SP' THEN ifo.pericm_int_orig ELSE ifo.pericm_for_dest END, 12) AS icm,
               ico.filmat, ico.codmat, ico.codcor, ico.codtam
          FROM tt_com com
          JOIN tt_ico ico ON ico.codfil = com.codfil AND ico.sequen = com.sequen
          LEFT JOIN tt_ifo ifo ON ifo.filmat = ico.filmat AND ifo.codmat = ico.codmat AND ifo.filfor = com.filfor
                              AND ifo.codfor = com.codfor
         WHERE com.codfil = '001' AND com.sequen = '%1') doc
  JOIN tt_gra gra ON gra.filmat = doc.filmat AND gra.codmat = doc.codmat AND gra.codcor = doc.codcor
                 AND gra.codtam = doc.codtam
  JOIN tt_pro pro ON pro.filmat = gra.filmat AND pro.codmat = gra.codmat
  JOIN tt_div div ON div.codite = gra.codcor
  JOIN tt_sub sub ON sub.codite = gra.codtam
  JOIN tt_cli cli ON cli.filcli = doc.filfor AND cli.codcli = doc.codfor)"_s.arg(sequen));
}

// The second invoice of TÊXTIL SERRA AZUL, its purchase's sequence.
const QString kNota2 = u"77502"_s;
const QString kSequen2 = u"      7752"_s;

// The receiving clerk receives invoice 77502 from the second order: the supplier sent part of
// it, four of the six black P; F12. Opening the stored receipt again she finds one of those four
// black P in the wrong box, and types 3; F12. Another station reads the receipt as corrected.
// Booked as a purchase, the second order is delivered but for the three black P still to come,
// and the last purchase's costs of each item received are the new purchase's in every sub-stock
// of the branch: R$ 61,00, and its share of the freight; the blue M keeps those of yesterday's
// purchase.
void DiaDaLoja::RecebedorRecebeEmParte()
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kRecebedor));
    auto *recepcao = AbrePeloMenu<TfrmRecProduto>(u"MenuRecepcao"_s, u"frmRecProduto"_s);
    ASSERT_NE(recepcao, nullptr);
    ASSERT_NO_FATAL_FAILURE(DigitaChave(recepcao, kNota2));
    ASSERT_TRUE(recepcao->EmEdicao()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());
    ASSERT_NO_FATAL_FAILURE(ImportaPedido(recepcao, dia.pedido2));
    Query &itens = *dmRecProduto->Item;
    ASSERT_EQ(itens.RecordCount(), 4);
    auto *grade = Em<DBGrid>(recepcao, "gdItens");
    const struct {
        int cor, tam;
        QString contado;
    } contagens[] = {{1, 12, u"4"_s}, {1, 13, u"4"_s}, {1, 11, u"4"_s}, {3, 13, u"2"_s}};
    for (const auto &c : contagens) {
        const int linha = LinhaDoItem(itens, c.cor, c.tam);
        ASSERT_GE(linha, 0) << c.cor << "/" << c.tam;
        ASSERT_TRUE(DigitaCelulaGrade(grade, linha, u"QTDITE"_s, c.contado));
    }
    EXPECT_EQ(Avisos(), QStringList());
    Tecla(recepcao, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(recepcao->EmEdicao());
    const QStringList recebidos{u"JOG900-PT-G|4"_s, u"JOG900-PT-M|4"_s, u"JOG900-PT-P|4"_s, dia.novaReferencia + u"|2"_s};
    EXPECT_EQ(Linhas(SqlRecebidos(kNota2)), recebidos);
    Fecha(u"frmRecProduto"_s);

    // the stored receipt opened again, the black P corrected
    recepcao = AbrePeloMenu<TfrmRecProduto>(u"MenuRecepcao"_s, u"frmRecProduto"_s);
    ASSERT_NE(recepcao, nullptr);
    ASSERT_NO_FATAL_FAILURE(DigitaChave(recepcao, kNota2));
    ASSERT_TRUE(recepcao->EmEdicao()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());
    Query &guardados = *dmRecProduto->Item;
    const int linha = LinhaDoItem(guardados, 1, 11);
    ASSERT_GE(linha, 0);
    EXPECT_EQ(guardados.FieldByName(u"QTDITE"_s).AsFloat(), 4);
    ASSERT_TRUE(DigitaCelulaGrade(Em<DBGrid>(recepcao, "gdItens"), linha, u"QTDITE"_s, u"3"_s));
    SalvaTela(recepcao, u"dia2_recepcao"_s);
    Tecla(recepcao, Qt::Key_F12);
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(recepcao->EmEdicao());
    QStringList corrigidos = recebidos;
    corrigidos.replaceInStrings(u"JOG900-PT-P|4"_s, u"JOG900-PT-P|3"_s);
    EXPECT_EQ(Linhas(SqlRecebidos(kNota2)), corrigidos);
    Fecha(u"frmRecProduto"_s);

    // booked: what the order still waits for, the last purchase's costs
    ASSERT_NO_FATAL_FAILURE(LancaNota(kNota2, kSequen2, dia.pedido2));
    EXPECT_EQ(Linhas(u"SELECT gra.refpro || '|' || to_char(ipe.qtdent, 'FM990.##') || '|' || ipe.flgest FROM tt_ipe ipe"
                     " JOIN tt_gra gra ON gra.filmat = ipe.filmat AND gra.codmat = ipe.codmat AND gra.codcor = ipe.codcor"
                     " AND gra.codtam = ipe.codtam WHERE ipe.codfil = '001' AND ipe.numped = '%1' ORDER BY 1"_s
                         .arg(dia.pedido2)),
              (QStringList{u"JOG900-PT-G|4|E"_s, u"JOG900-PT-M|4|E"_s, u"JOG900-PT-P|3|A"_s,
                           dia.novaReferencia + u"|2|E"_s}));
    EXPECT_EQ(Valor(u"SELECT flgest FROM tt_ped WHERE codfil = '001' AND numped = '%1'"_s.arg(dia.pedido2)).toString(),
              u"2"_s);
    // the unit cost and freight per unit of each item's latest order: the second order's, or
    // yesterday's for the blue M
    const QString doPedido = u"(SELECT to_char(ipe.vlruni, 'FM990.0000') || '|' || to_char(ipe.vlruni, 'FM990.0000')"
                             " || '|' || to_char(round(ipe.vlrfre / ipe.qtdped, 4), 'FM990.0000') FROM tt_ipe ipe"
                             " WHERE ipe.codfil = '001' AND ipe.numped = '%1' AND ipe.filmat = gra.filmat"
                             " AND ipe.codmat = gra.codmat AND ipe.codcor = gra.codcor AND ipe.codtam = gra.codtam)"_s;
    const QStringList custos =
        Linhas(u"SELECT gra.refpro || '|' || COALESCE(%1, %2) FROM tt_gra gra WHERE gra.filmat = '001'"
               " AND gra.codmat = '%3' ORDER BY 1"_s.arg(doPedido.arg(dia.pedido2), doPedido.arg(dia.pedido), dia.codmat));
    EXPECT_EQ(custos.filter(u"|61.0000|61.0000|"_s).size(), 4) << custos.join(u' ').toStdString();
    // every balance row of each item in the branch carries them, whatever its sub-stock
    const QStringList subestoques = Linhas(u"SELECT DISTINCT sal.codmul::text FROM tt_sal sal WHERE sal.codfil = '001'"
                                           " AND sal.filmat = '001' AND sal.codmat = '%1' ORDER BY 1"_s.arg(dia.codmat));
    ASSERT_GT(subestoques.size(), 1) << "only sub-stock " << subestoques.join(u' ').toStdString();
    QStringList porSubestoque;
    for (const QString &c : custos)
        for (const QString &m : subestoques)
            porSubestoque << c.section(u'|', 0, 0) + u'|' + m + u'|' + c.section(u'|', 1);
    porSubestoque.sort();
    EXPECT_EQ(PorItem(u"sal.codmul || '|' || to_char(sal.precmp, 'FM990.0000') || '|' ||"
                      " to_char(sal.repcmp, 'FM990.0000') || '|' || to_char(sal.frecmp, 'FM990.0000')"_s,
                      u"tt_sal sal"_s,
                      u"sal.filmat = gra.filmat AND sal.codmat = gra.codmat AND sal.codcor = gra.codcor"
                      " AND sal.codtam = gra.codtam AND sal.codfil = '001'"_s),
              porSubestoque);
}

} // namespace diadaloja
