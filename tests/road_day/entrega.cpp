// The dispatcher puts the DAV's goods on a load at "Distribuição de Carga", and its invoice on the
// load's manifest at "Romaneio de Cargas".
#include "dia_da_loja.h"

#include "logistics/ljdlogen.h"
#include "logistics/ljflogen.h"
#include "logistics/ljfmsgcon.h"
#include "shell/ljfckaut.h"
#include "shell/rbpopmen.h"
#include "shipping/ljdgrpnf.h"
#include "shipping/ljdroman.h"
#include "shipping/ljfgrpnf.h"
#include "shipping/ljfroman.h"
#include "support/screenshot.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QPushButton>

namespace diadaloja {

namespace {

// The delivery items of the DAV as "item:state:picked:load", by item.
const QString kSqlCargas =
    u"SELECT numite || ':' || flgest || ':' || COALESCE(to_char(contem, 'FM9990.####'), '') || ':'"
    " || COALESCE(filrom || '/' || trim(seqrom), '') FROM tt_ivo WHERE filped = '001' AND tipped = 'O'"
    " AND numped = '%1' ORDER BY numite, sequen"_s;

QString Campo(Query &q, const char *campo) { return q.FieldByName(QLatin1String(campo)).AsString(); }

// The user's choice in a cell of the grid's current row: what the grid hands to the screen.
bool Celula(DBGrid *grade, const char *campo, const QVariant &valor)
{
    const int coluna = grade->ColumnIndex(QLatin1String(campo));
    EXPECT_GE(coluna, 0) << campo;
    const QModelIndex i = grade->model()->index(grade->CurrentLine(), coluna);
    grade->setCurrentIndex(i);
    return grade->model()->setData(i, valor, Qt::EditRole);
}

} // namespace

// The dispatcher opens "Distribuição de Carga": the DAV's blue G, marked for the distribution,
// waits without load (the screen gave it its delivery item as it opened). She makes a new load,
// the vehicle EXP2B34 ticked in the vehicles lookup and the driver Carlos found by his name,
// puts the item on it, closes the load and saves: another station reads the load with its
// vehicle and driver, and the item separated onto it.
void DiaDaLoja::ExpedidorDistribuiACarga()
{
    ASSERT_NO_FATAL_FAILURE(DistribuiNaCarga(dia.dav, 2, dia.novaReferencia, dia.carga, u"dia_distribuicao"_s));
}

// The dispatcher's load distribution of the item (its number in the DAV) marked for it: a new
// load with the vehicle EXP2B34 and the driver Carlos, the item separated onto it, the load
// closed and saved. The load's number, as stored, kept.
void DiaDaLoja::DistribuiNaCarga(const QString &dav, int numite, const QString &refpro, QString &numeroCarga,
                                 const QString &nomeTela)
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kExpedidor));
    auto *tela = AbrePeloMenu<TfrmLogisticaEntrega>(u"DistribuiodeCarga1"_s, u"frmLogisticaEntrega"_s);
    ASSERT_NE(tela, nullptr);
    ASSERT_TRUE(tela->ModoSemCarga());
    Query &itens = *tela->Dados().qr_Montagem;
    Query &cargas = *tela->Dados().qr_Cargas;
    // the DAV in the documents' list clicked: its items are listed
    DBGrid *documentos = Em<DBGrid>(tela, "gd_Pedidos");
    const auto clicaNoDav = [&] {
        Query &pedidos = *documentos->DataSet();
        int linha = -1;
        for (int i = 0; i < documentos->model()->rowCount() && linha < 0; ++i) {
            pedidos.SetRecNo(i + 1);
            if (Campo(pedidos, "DOCUME") == u"Orçamento 001-O/"_s + QString::number(dav.toInt()))
                linha = i;
        }
        ASSERT_GE(linha, 0);
        const QModelIndex celula = documentos->model()->index(linha, 1);
        documentos->setFocus();
        QTest::mouseClick(documentos->viewport(), Qt::LeftButton, {}, documentos->visualRect(celula).center());
        QApplication::processEvents();
    };
    ASSERT_NO_FATAL_FAILURE(clicaNoDav());
    QStringList listados;
    for (itens.First(); !itens.Eof(); itens.Next())
        listados << Campo(itens, "NUMPED") + u'/' + Campo(itens, "NUMITE") + u':' + Campo(itens, "FLGEST") + u':' +
                        Campo(itens, "REFPRO").trimmed();
    const QString item = QString::number(numite);
    EXPECT_EQ(listados, QStringList{dav + u'/' + item + u":A:"_s + refpro});
    EXPECT_EQ(Linhas(kSqlCargas.arg(dav)), QStringList{item + u":A::"_s});
    EXPECT_EQ(Avisos(), QStringList());

    Em<QAbstractButton>(tela, "bt_SemCarga")->click();
    ASSERT_FALSE(tela->ModoSemCarga());
    Em<QAbstractButton>(tela, "bt_IncluiCarga")->click();
    numeroCarga = Campo(cargas, "SEQUEN");
    aoAbrirDialogo = [](QDialog &d) { road::EscolheVeiculo(d, u"EXP2B34"_s); };
    EXPECT_TRUE(Em<DBGrid>(tela, "gd_Cargas")->ClickEditButton(u"PLACAS"_s));
    aoAbrirDialogo = [](QDialog &d) { road::EscolheParceiro(d, u"CARLOS"_s); };
    EXPECT_TRUE(Em<DBGrid>(tela, "gd_Cargas")->ClickEditButton(u"NOMCLI"_s));
    aoAbrirDialogo = nullptr;
    const QString carga = Campo(cargas, "CARGAS").trimmed();
    EXPECT_EQ(carga, u"EXP2B34-001/"_s + numeroCarga.trimmed());
    Em<QAbstractButton>(tela, "bt_SemCarga")->click();

    // the blue G onto the load: separated, its quantity, the load
    ASSERT_NO_FATAL_FAILURE(clicaNoDav());
    DBGrid *gradeItens = Em<DBGrid>(tela, "gd_Montagem");
    for (const auto &[campo, valor] : {std::pair{"FLGEST", QVariant(u"P"_s)}, std::pair{"CONTEM", QVariant(u"1"_s)},
                                       std::pair{"CARGAS", QVariant(carga)}}) {
        ASSERT_TRUE(itens.Locate(u"NUMPED;NUMITE"_s, {dav, numite}));
        Celula(gradeItens, campo, valor);
    }
    EXPECT_EQ(Avisos(), QStringList());

    // the load closed, OK, the closing confirmed
    Em<QAbstractButton>(tela, "bt_SemCarga")->click();
    ASSERT_TRUE(cargas.Locate(u"CODFIL;SEQUEN"_s, {u"001"_s, numeroCarga}));
    Celula(Em<DBGrid>(tela, "gd_Cargas"), "FLGEST", u"F"_s);
    SalvaTela(tela, nomeTela);
    respostas.Queue(mb::IDYES);
    aoAbrirDialogo = [](QDialog &d) {
        if (auto *confirmacao = qobject_cast<TfrmMensagemConfirmacao *>(&d))
            confirmacao->findChild<QPushButton *>(u"btn_Sim"_s)->click();
    };
    Em<QAbstractButton>(tela, "bt_OK")->click();
    aoAbrirDialogo = nullptr;
    EXPECT_EQ(Avisos(), QStringList{u"As cargas abaixo serão fechadas: \r\n- 001/"_s + numeroCarga.trimmed() +
                                    u"\r\nDeseja prosseguir?"_s});
    EXPECT_EQ(Valor(u"SELECT flgest || '|' || placas || '|' || filmot || trim(codmot) || tipmot FROM tt_rom"
                    " WHERE codfil = '001' AND sequen = '%1'"_s.arg(numeroCarga))
                  .toString(),
              u"F|EXP2B34|001205O"_s);
    EXPECT_EQ(Linhas(kSqlCargas.arg(dav)), QStringList{item + u":P:1:001/"_s + numeroCarga.trimmed()});
    Fecha(u"frmLogisticaEntrega"_s);
}

// The program that invoices DAVs invoices DAV 128 into note 2202 (series 1, ECF 001): the note
// and its items, the DAV's items linked to them and the DAV invoiced. The sale takes the goods
// out of the stock and the DAV's reservation ends.
void DiaDaLoja::DavFaturado()
{
    outra.ExecuteDirect(road::SqlFaturaDav(u"00000128"_s, 2202, u"   208"_s, u"  1"_s, u"389.70"_s));
    dia.nota = u"      2202"_s;
    EXPECT_EQ(Saldos(), (QStringList{u"JOG900-AZ-M|0|3|0"_s, u"JOG900-PT-G|0|4|0"_s, u"JOG900-PT-M|0|5|0"_s,
                                     dia.novaReferencia + u"|0|3|0"_s}));
}

// The dispatcher, at "Romaneio de Cargas", opens the load she made in the distribution by its
// number, reopens it ("Reabrir"), types the freight, takes note 2202 in through "Grupo NF" and
// saves it with "Salva e Imprime": another station reads the manifest with its line, the DAV's goods
// travel on it, and the print shows them.
void DiaDaLoja::ExpedidorFazORomaneio()
{
    ASSERT_NO_FATAL_FAILURE(Entra(road::kExpedidor));
    auto *romaneio = AbrePeloMenu<TfrmRomaneio>(u"ProdutosCarga"_s, u"frmRomaneio"_s);
    ASSERT_NE(romaneio, nullptr);
    auto *filial = Em<QComboBox>(romaneio, "EditFilial");
    filial->setCurrentIndex(filial->findData(u"001"_s));
    Escreve(romaneio, "EditCodigo", dia.carga.trimmed(), Qt::Key_Return);
    ASSERT_TRUE(romaneio->Editando()) << Avisos().join(u'|').toStdString();
    EXPECT_EQ(Avisos(), QStringList());
    // closed by the distribution: opened again
    respostas.Queue(mb::IDYES);
    Em<QPushButton>(romaneio, "BtnReabrir")->click();
    EXPECT_EQ(Avisos(), QStringList{u"Deseja reabrir o romaneio?"_s});
    // the freight, and the note typed into a new line
    auto *frete = Em<QLineEdit>(romaneio, "DBVLRFRE");
    MostraPaginas(frete, romaneio);
    frete->setFocus();
    frete->selectAll();
    QTest::keyClick(frete, Qt::Key_Backspace);
    QTest::keyClicks(frete, u"30,00"_s);
    Q_EMIT frete->editingFinished();
    // the note through "Grupo NF": today's notes searched, note 2202 ticked, OK
    bool escolhida = false;
    aoAbrirDialogo = [&escolhida](QDialog &d) {
        ASSERT_NO_FATAL_FAILURE(road::EscolheNotaDoDia(d, u"  2202"_s));
        escolhida = true;
    };
    Em<QPushButton>(romaneio, "BtnGrupo")->click();
    aoAbrirDialogo = nullptr;
    EXPECT_TRUE(escolhida);
    EXPECT_EQ(Avisos(), QStringList());
    SalvaTela(romaneio, u"dia_romaneio"_s);

    // "O&K" › "Salva e Imprime" › "Padrão"
    TRBPopupMenu *menu = romaneio->MenuGravacao();
    Q_EMIT menu->aboutToShow();
    ASSERT_NO_FATAL_FAILURE(road::AcionaItemDoMenu(menu, u"MenuItemPadrao"_s));
    EXPECT_EQ(Avisos(), QStringList());
    EXPECT_FALSE(romaneio->Editando());
    EXPECT_EQ(Valor(u"SELECT flgest || '|' || placas || '|' || filmot || trim(codmot) || tipmot || '|' || vlrfre::float8"
                    " FROM tt_rom WHERE codfil = '001' AND sequen = '%1'"_s.arg(dia.carga))
                  .toString(),
              u"A|EXP2B34|001205O|30"_s);
    EXPECT_EQ(Linhas(u"SELECT trim(seqven) || ':' || flgest FROM tt_iro WHERE codfil = '001' AND sequen = '%1'"
                     " ORDER BY seqven"_s.arg(dia.carga)),
              QStringList{u"2202:N"_s});
    // the DAV's goods: the black G packed for the manifest's note, the blue G on the load
    EXPECT_EQ(Linhas(kSqlCargas.arg(dia.dav)), (QStringList{u"1:E:2:"_s, u"2:E:1:001/"_s + dia.carga.trimmed()}));
    const QString folha = UltimaImpressao(u"dia_romaneio"_s);
    for (const QString &t : {u"Nº DO ROMANEIO:"_s, dia.carga.trimmed(), u"CARLOS"_s, u"2202"_s, u"FERNANDA"_s})
        EXPECT_TRUE(folha.contains(t)) << t.toStdString() << "\n" << folha.toStdString();
    Fecha(u"frmRomaneio"_s);
}

// The dispatcher puts DAV 129's blue G on a new load, as yesterday.
void DiaDaLoja::ExpedidorDistribuiDeNovo()
{
    ASSERT_NO_FATAL_FAILURE(DistribuiNaCarga(dia.dav2, 3, dia.novaReferencia, dia.carga2, u"dia2_distribuicao"_s));
    EXPECT_NE(dia.carga2, dia.carga);
}

// The program that invoices DAVs invoices what DAV 129 delivers into note 2204: the black M
// picked, the black G and the blue G. The black M still to pick stays on the DAV, which is not
// invoiced whole; as the picking split it off, it waits unreserved. The sale takes the goods out
// of the stock and ends their reservation.
void DiaDaLoja::DavFaturadoEmParte()
{
    outra.ExecuteDirect(road::SqlFaturaDav(dia.dav2, 2204, u"   209"_s, u"  1"_s, u"399.70"_s, u"ior.numite <= 3"_s));
    EXPECT_EQ(Valor(u"SELECT flgest FROM tt_orc WHERE codfil = '001' AND tipped = 'O' AND numped = '%1'"_s.arg(dia.dav2))
                  .toString(),
              u"A"_s);
    EXPECT_EQ(Saldos(), (QStringList{u"JOG900-AZ-M|0|3|0"_s, u"JOG900-PT-G|0|5|0"_s, u"JOG900-PT-G|1|2|0"_s,
                                     u"JOG900-PT-M|0|9|0"_s, u"JOG900-PT-P|0|2|0"_s, dia.novaReferencia + u"|0|3|0"_s}));
}

} // namespace diadaloja
