// "Movimentação de DAV" offscreen against the real server, on the DAVs of historico_fixture.h:
// the checks before a search in their order, each filter narrowing the result (typed values
// bound, an apostrophe included), one row per DAV with the weight and volume of its items,
// the link of the delivery items to their manifests before the search (and its failure), the
// detail pages following the DAV and the manifest under the cursor, the print ticks kept out
// of the database, the two states with their keys, and the DAV number and lookup.
#include "historico_tela.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <vector>

namespace {

const QString kSemCondicao = u"Selecione pelo menos uma condição!"_s;

} // namespace

TEST_F(TelaHistoricoTest, TheChecksBeforeASearchInTheirOrderWithTheirFocus)
{
    Abre();
    EXPECT_EQ(tela->windowTitle(), u"Movimentação de DAV - PAF/ECF Requisito XXVI"_s);
    tela->activateWindow();
    QApplication::setActiveWindow(tela);

    // nothing counts: nothing ticked, or a client without its code
    for (const bool comFilial : {false, true}) {
        respostas.Clear();
        if (comFilial)
            Escolhe("cbfilcli", u"001"_s);
        Tecla(Qt::Key_F4);
        ASSERT_EQ(respostas.Shown().size(), 1);
        EXPECT_EQ(respostas.Shown()[0].text, kSemCondicao);
        EXPECT_EQ(respostas.Shown()[0].caption, u"Aviso"_s);
        EXPECT_EQ(respostas.Shown()[0].flags, mb::ICONWARNING | mb::OK);
    }

    // Every box ticked, then each check's control filled in turn: the next check speaks.
    for (const char *caixa : {"ckSituacaoOrc", "ckSituacaoRom", "ckSituacaoSep", "ckVendedor", "ckPeriodo",
                              "ckOrcamento", "ckRegiao", "ckTitulo"})
        Marca(caixa);
    struct Passo {
        std::function<void()> preenche;   // what the user filled before pressing F4
        QString mensagem;
        const char *foco;
    };
    const Passo passos[] = {
        {[] {}, u"Selecione a situação do DAV para efetuar a pesquisa."_s, "cbSituacaoOrc"},
        {[&] { Escolhe("cbSituacaoOrc", u"A"_s); }, u"Selecione a situação do romaneio para efetuar a pesquisa."_s,
         "cbSituacaoRom"},
        {[&] { Escolhe("cbSituacaoRom", u"A"_s); }, u"Selecione a situação da separação para efetuar a pesquisa."_s,
         "cbSituacaoSep"},
        {[&] { Escolhe("cbSituacaoSep", u"A"_s); }, u"Selecione o vendedor para efetuar a pesquisa."_s, "cbvendedor"},
        // the region is checked before the period
        {[&] { Escolhe("cbvendedor", u"001     3"_s); }, u"Selecione a região para efetuar a pesquisa."_s, "cbregiao"},
        {[&] { Escolhe("cbregiao", u"1"_s); }, u"Selecione o período para efetuar a pesquisa."_s, "dtde"},
        // "De:" filled: the focus goes to "Até:"
        {[&] { Data("dtde", QDate(2024, 3, 1)); }, u"Selecione o período para efetuar a pesquisa."_s, "dtate"},
        {[&] { Data("dtate", QDate(2024, 3, 31)); }, u"Selecione o DAV para efetuar a pesquisa."_s, "cbFILORC"},
        // the branch chosen: the focus goes to the number
        {[&] { Escolhe("cbFILORC", u"001"_s); }, u"Selecione o DAV para efetuar a pesquisa."_s, "cbNUMPED"},
        {[&] { W<QLineEdit>("cbNUMPED")->setText(u"00000950"_s); }, u"Selecione o título para efetuar a pesquisa."_s,
         "cbTitulo"},
    };
    for (const Passo &p : passos) {
        SCOPED_TRACE(p.mensagem.toStdString() + " " + p.foco);
        respostas.Clear();
        p.preenche();
        Tecla(Qt::Key_F4);
        ASSERT_EQ(respostas.Shown().size(), 1) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(respostas.Shown()[0].text, p.mensagem);
        EXPECT_EQ(respostas.Shown()[0].caption, u"Aviso"_s);
        EXPECT_EQ(respostas.Shown()[0].flags, mb::ICONINFORMATION | mb::OK);
        EXPECT_TRUE(W<QWidget>(p.foco)->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_FALSE(tela->ResultadoExibido());
        EXPECT_FALSE(tela->Dados().qrOrcamento->Active());
    }
}

TEST_F(TelaHistoricoTest, EachFilterNarrowsTheResult)
{
    Abre();
    struct Caso {
        const char *oque;
        std::function<void()> filtro;   // set on top of client 950
        QStringList davs;
        double peso950 = -1, volume950 = -1;   // DAV 950's weight and volume, when listed and asked
    };
    const Caso casos[] = {
        // No box ticked: the client alone searches, the pre-sale 953 is left out. DAV 950 once,
        // each of its items weighed once: 2 x 0,25 + 1 x 0,8 + 4 x 0,15
        {"only the client", [] {}, {u"O/950"_s, u"O/951"_s, u"S/952"_s, u"O/954"_s}, 1.9, 0.013},
        {"DAV state", [&] { Marca("ckSituacaoOrc"); Escolhe("cbSituacaoOrc", u"E"_s); }, {u"O/951"_s}},
        // the manifest reached through the note's delivery item (after the link), and the load
        // the distribution set on the DAV item: each weighs only its goods
        {"manifest delivered", [&] { Marca("ckSituacaoRom"); Escolhe("cbSituacaoRom", u"E"_s); }, {u"O/950"_s}, 0.5,
         0.004},
        {"manifest open", [&] { Marca("ckSituacaoRom"); Escolhe("cbSituacaoRom", u"A"_s); }, {u"O/950"_s}, 0.8, 0.005},
        {"delivery item picked", [&] { Marca("ckSituacaoSep"); Escolhe("cbSituacaoSep", u"P"_s); }, {u"O/950"_s}, 0.8,
         0.005},
        {"delivery item open", [&] { Marca("ckSituacaoSep"); Escolhe("cbSituacaoSep", u"A"_s); },
         {u"O/950"_s, u"S/952"_s}, 0.6, 0.004},
        {"seller", [&] { Marca("ckVendedor"); Escolhe("cbvendedor", u"001     4"_s); }, {u"O/951"_s}},
        // whole days: 951 at 16:30 of the last day counts
        {"period",
         [&] {
             Marca("ckPeriodo");
             Data("dtde", QDate(2024, 3, 1));
             Data("dtate", QDate(2024, 3, 20));
         },
         {u"O/950"_s, u"O/951"_s}},
        // the number alone: types O and S (the O/952 is another client's)
        {"one DAV",
         [&] {
             Marca("ckOrcamento");
             Escolhe("cbFILORC", u"001"_s);
             W<QLineEdit>("cbNUMPED")->setText(u"00000952"_s);
         },
         {u"S/952"_s}},
        // the region of the item's address comes before the DAV's
        {"region of the items' address", [&] { Marca("ckRegiao"); Escolhe("cbregiao", u"3"_s); }, {u"O/951"_s}},
        {"region of the DAV's address", [&] { Marca("ckRegiao"); Escolhe("cbregiao", u"1"_s); },
         {u"O/950"_s, u"S/952"_s, u"O/954"_s}},
        {"title O", [&] { Marca("ckTitulo"); Escolhe("cbTitulo", u"O"_s); }, {u"O/950"_s, u"O/951"_s, u"O/954"_s}},
        {"title S", [&] { Marca("ckTitulo"); Escolhe("cbTitulo", u"S"_s); }, {u"S/952"_s}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.oque);
        for (QCheckBox *caixa : tela->findChildren<QCheckBox *>())
            caixa->setChecked(false);
        respostas.Clear();
        Cliente(u"950"_s);
        c.filtro();
        Tecla(Qt::Key_F4);
        EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        EXPECT_EQ(Davs(), c.davs);
        Query *q = tela->Dados().qrOrcamento;
        if (c.peso950 >= 0 && q->Locate(u"NUMPED"_s, u"00000950"_s)) {
            EXPECT_NEAR(q->FieldByName(u"PESBRU"_s).AsFloat(), c.peso950, 1e-9);
            EXPECT_NEAR(q->FieldByName(u"VOLUME"_s).AsFloat(), c.volume950, 1e-9);
        }
        W<QPushButton>("btCancelar")->click();
    }
}

TEST_F(TelaHistoricoTest, OneRowPerDavWithItsColumnsAndTheFooter)
{
    Abre();
    Cliente(u"950"_s);
    EXPECT_EQ(W<QLineEdit>("cdcliente")->text(), u"   950"_s);
    EXPECT_EQ(W<QLineEdit>("ednome")->text(), u"HELENA"_s);
    EXPECT_EQ(W<QLineEdit>("edsobrenome")->text(), u"MOURA"_s);
    Tecla(Qt::Key_F4);
    ASSERT_TRUE(tela->ResultadoExibido()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_EQ(Davs(), (QStringList{u"O/950"_s, u"O/951"_s, u"S/952"_s, u"O/954"_s}));

    auto *grade = W<DBGrid>("gridOrcamento");
    const QStringList titulos{u"Filial"_s,        u"DAV"_s,         u"Situação"_s,         u"Plano de Pagamento"_s,
                              u"Vendedor"_s,      u"Data"_s,        u"Quantidade ~de Parcelas"_s, u"Valor~Parcelado"_s,
                              u"Valor~Total"_s,   u"Valor do~Desconto"_s, u"Data de~Entrega"_s, u"Autorização"_s,
                              u"Peso"_s,          u"m³"_s,          u"Região"_s,           u"Cliente"_s,
                              u"Título"_s,        u"C/C"_s,         u"Valor"_s};
    QStringList vistos;
    for (const GridColumn &c : grade->Columns())
        vistos << c.title;
    EXPECT_EQ(vistos, titulos);
    EXPECT_EQ(grade->Columns().at(grade->ColumnIndex(u"VLRADI"_s)).group, u"Adiantamento"_s);

    // DAV 950 as the grid shows it: ten-digit number, its texts, the instalments counting the
    // down payment, the advance's current account
    auto celula = [&](const QString &campo) { return grade->CellText(0, grade->ColumnIndex(campo)).trimmed(); };
    EXPECT_EQ(celula(u"CODFIL"_s), u"001"_s);
    EXPECT_EQ(celula(u"LPNPED"_s), u"0000000950"_s);
    EXPECT_EQ(celula(u"SITUAC"_s), u"Em Aberto"_s);
    EXPECT_EQ(celula(u"APEVEN"_s), u"VENDEDOR"_s);
    EXPECT_EQ(celula(u"APEAPR"_s), u"GERENTE"_s);
    EXPECT_EQ(celula(u"QTDPAR"_s), u"4"_s);
    EXPECT_EQ(celula(u"VLRPAR"_s), u"200,00"_s);
    EXPECT_EQ(celula(u"VLRTOT"_s), u"700,00"_s);
    EXPECT_EQ(celula(u"PESBRU"_s), u"1,9000"_s);
    EXPECT_EQ(celula(u"VOLUME"_s), u"0,01300"_s);
    EXPECT_EQ(celula(u"DESREG"_s), u"CENTRO"_s);
    EXPECT_EQ(celula(u"NOMCLI"_s), u"HELENA"_s);
    EXPECT_EQ(celula(u"TITULO"_s), u"Orçamento"_s);
    EXPECT_EQ(celula(u"ADIANTAMENTOCC"_s), u"001/77"_s);
    EXPECT_EQ(celula(u"VLRADI"_s), u"50,00"_s);
    EXPECT_EQ(grade->CellText(2, grade->ColumnIndex(u"TITULO"_s)).trimmed(), u"Ordem de Serviço"_s);
    // two equal items of 951 weigh twice one
    EXPECT_EQ(grade->CellText(1, grade->ColumnIndex(u"PESBRU"_s)).trimmed(), u"0,3000"_s);
    EXPECT_EQ(grade->CellText(1, grade->ColumnIndex(u"DESREG"_s)).trimmed(), u"ZONA SUL"_s);
    // read only, the footer the sum of the totals: 700 + 300 + 120 + 60
    EXPECT_TRUE(tela->Dados().qrOrcamento->FieldByName(u"VLRTOT"_s).ReadOnly());
    EXPECT_EQ(grade->FooterValue(u"VLRTOT"_s), u"1.180,00"_s);
    EXPECT_DOUBLE_EQ(tela->CalculaValorTotal(), 1180.0);

    W<QTabWidget>("pgDetalhes")->setCurrentIndex(0);
    SalvaTela(tela, u"frmHistoricoOrcamento"_s);
}

TEST_F(TelaHistoricoTest, AClientCodeWithAnApostropheIsLookedUpAndSearched)
{
    Abre();
    Cliente(u"9'50"_s);
    EXPECT_EQ(W<QLineEdit>("cdcliente")->text(), u"  9'50"_s);
    EXPECT_EQ(W<QLineEdit>("edsobrenome")->text(), u"D'ARC"_s);
    EXPECT_TRUE(dialogos.isEmpty());
    Tecla(Qt::Key_F4);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(Davs(), QStringList{u"O/955"_s});

    // leaving the code of a client that does not exist: the lookup opens, is cancelled, and
    // the four fields are cleared; so are they when the branch is missing
    W<QPushButton>("btCancelar")->click();
    Cliente(u"8'88"_s);
    EXPECT_EQ(dialogos, QStringList{u"frmAchaPar"_s});
    for (const char *campo : {"cdcliente", "ednome", "edsobrenome"})
        EXPECT_TRUE(W<QLineEdit>(campo)->text().isEmpty()) << campo;
    EXPECT_EQ(W<QComboBox>("cbfilcli")->currentIndex(), -1);
    Digita("cdcliente", u"950"_s);
    EXPECT_TRUE(W<QLineEdit>("cdcliente")->text().isEmpty());
}

TEST_F(TelaHistoricoTest, TheManifestLinkRunsBeforeTheSearchAndItsFailureDoesNotStopIt)
{
    auto carga = [] {
        Query q(&suite->Geral());
        q.SQL().SetText(u"SELECT COALESCE(filrom || seqrom, '-') AS carga FROM tt_ivo WHERE seqive = '      9501'"_s);
        q.Open();
        return q.FieldByName(u"carga"_s).AsString();
    };
    suite->Exec(u"UPDATE tt_ivo SET filrom = NULL, seqrom = NULL WHERE seqive = '      9501'"_s);
    ASSERT_EQ(carga(), u"-"_s);

    // a failing link: the message, and the search goes on
    suite->Exec(u"ALTER FUNCTION vincula_romaneio() RENAME TO vincula_romaneio_guardada;"
                "CREATE FUNCTION vincula_romaneio() RETURNS void LANGUAGE plpgsql AS $$ BEGIN"
                "  RAISE EXCEPTION 'romaneios bloqueados'; END $$;"_s);
    Abre();
    Cliente(u"950"_s);
    Tecla(Qt::Key_F4);
    suite->Exec(u"DROP FUNCTION vincula_romaneio(); ALTER FUNCTION vincula_romaneio_guardada() RENAME TO vincula_romaneio;"_s);
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown()[0].text, u"Erro ao executar função VINCULA_ROMANEIO. Erro: romaneios bloqueados"_s);
    EXPECT_EQ(respostas.Shown()[0].caption, u"Erro"_s);
    EXPECT_EQ(respostas.Shown()[0].flags, mb::ICONERROR | mb::OK);
    EXPECT_EQ(Davs().size(), 4);
    EXPECT_EQ(carga(), u"-"_s);
    // nothing of the failed unit is left open on the shared database
    EXPECT_FALSE(suite->Geral().InTransaction());

    // the link runs, committed, before the next search: the delivered manifest is found
    W<QPushButton>("btCancelar")->click();
    respostas.Clear();
    Marca("ckSituacaoRom");
    Escolhe("cbSituacaoRom", u"E"_s);
    Tecla(Qt::Key_F4);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(carga(), u"001      9501"_s);
    EXPECT_EQ(Davs(), QStringList{u"O/950"_s});
}

TEST_F(TelaHistoricoTest, TheDetailPagesFollowTheDavAndTheManifestUnderTheCursor)
{
    Abre();
    Cliente(u"950"_s);
    Tecla(Qt::Key_F4);
    ASSERT_EQ(Davs(), (QStringList{u"O/950"_s, u"O/951"_s, u"S/952"_s, u"O/954"_s}));
    TdmHistoricoOrcamento &dm = tela->Dados();

    // DAV 950: its items, each ticked; the sale document's columns on the invoiced one
    EXPECT_EQ(Coluna(dm.qrItensOrcamento, u"REFPRO"_s), (QStringList{u"CAM100-PT-M"_s, u"CAL200-AZ-M"_s, u"BON300"_s}));
    EXPECT_EQ(Coluna(dm.qrItensOrcamento, u"REPLICAR"_s), (QStringList{u"T"_s, u"T"_s, u"T"_s}));
    EXPECT_EQ(Coluna(dm.qrItensOrcamento, u"SITUAC"_s), (QStringList{u"Vendido"_s, u"Em Aberto"_s, u"Em Aberto"_s}));
    EXPECT_EQ(Coluna(dm.qrItensOrcamento, u"NUMNOT"_s), (QStringList{u"9501"_s, QString(), QString()}));
    EXPECT_EQ(Coluna(dm.qrItensOrcamento, u"VLRDES"_s).value(0), u"-4,90"_s);
    EXPECT_EQ(Coluna(dm.qrItensOrcamento, u"TOTDES"_s).value(0), u"-9,80"_s);
    EXPECT_EQ(Coluna(dm.qrItensOrcamento, u"NUMFOR"_s).value(0), u"EXT-1"_s);
    EXPECT_FALSE(dm.qrItensOrcamento->FieldByName(u"REPLICAR"_s).ReadOnly());
    EXPECT_TRUE(dm.qrItensOrcamento->FieldByName(u"QTDITE"_s).ReadOnly());

    // the invoice, its remittance and the return of that; not the fourth level
    EXPECT_EQ(Coluna(dm.qrNotas, u"NUMNOT"_s), (QStringList{u"9501"_s, u"9502"_s, u"9503"_s}));
    EXPECT_EQ(Coluna(dm.qrNotas, u"FLGEST"_s), (QStringList{u"Quitado"_s, u"Aberto"_s, u"Cancelado"_s}));
    EXPECT_EQ(Coluna(dm.qrNotas, u"NATURE"_s),
              (QStringList{u"5102 - VENDA DE MERCADORIA"_s, u"6949 - REMESSA DE MERCADORIA"_s,
                           u"1949 - RETORNO DE REMESSA"_s}));
    EXPECT_EQ(Coluna(dm.qrNotas, u"APEUSU"_s).value(0), u"GERENTE"_s);
    EXPECT_EQ(Coluna(dm.qrNotas, u"APEVDD"_s).value(0), u"VENDEDOR"_s);

    // the manifests of both routes, and the items of the one under the cursor
    EXPECT_EQ(Coluna(dm.qrRomaneios, u"SEQUEN"_s), (QStringList{u"9501"_s, u"9502"_s}));
    EXPECT_EQ(Coluna(dm.qrRomaneios, u"FLGEST"_s), (QStringList{u"Entregue"_s, u"Aberto"_s}));
    EXPECT_EQ(Coluna(dm.qrRomaneios, u"NOMTRA"_s), (QStringList{u"EXPRESSO PAULISTA LTDA"_s, QString()}));
    EXPECT_EQ(Coluna(dm.qrRomaneios, u"NOMMOT"_s), (QStringList{u"PAULO ENTREGADOR"_s, u"PAULO ENTREGADOR"_s}));
    EXPECT_EQ(Coluna(dm.qrRomaneios, u"OBSERV"_s).value(0), u"PORTARIA LATERAL"_s);
    struct ItemRomaneio {
        QString referencia, quantidade, entrega, separacao;
    };
    auto itensRomaneio = [&] {
        std::vector<ItemRomaneio> r;
        Query *q = dm.qrItemRomaneio;
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->FieldByName(u"REFPRO"_s).AsString(), q->FieldByName(u"QTDMOV"_s).DisplayText().trimmed(),
                         q->FieldByName(u"ENTREG"_s).AsString(), q->FieldByName(u"SITUACAO"_s).AsString()});
        return r;
    };
    W<QTabWidget>("pgDetalhes")->setCurrentWidget(W<QWidget>("tsRomaneios"));
    auto *romaneios = W<DBGrid>("gridRomaneios");
    std::vector<ItemRomaneio> itens = itensRomaneio();
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].referencia, u"CAM100-PT-M"_s);
    EXPECT_EQ(itens[0].quantidade, u"2,0000"_s);
    EXPECT_EQ(itens[0].entrega, u"Entregue"_s);
    EXPECT_EQ(itens[0].separacao, u"Entregue"_s);
    romaneios->setCurrentIndex(romaneios->model()->index(1, 0));
    itens = itensRomaneio();
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(itens[0].referencia, u"CAL200-AZ-M"_s);
    EXPECT_EQ(itens[0].entrega, u"Aberto"_s);
    EXPECT_EQ(itens[0].separacao, u"Separado"_s);
    SalvaTela(tela, u"frmHistoricoOrcamento_romaneios"_s);

    // the delivery items: through the note and through the DAV items, the quantity to pick
    // as each state says (delivered: nothing left; picked: what was picked; missing: what
    // is missing; open: the item less what was picked or missing)
    W<QTabWidget>("pgDetalhes")->setCurrentWidget(W<QWidget>("tsSeparacoes"));
    EXPECT_EQ(Coluna(dm.qr_Ivo, u"DOCUME"_s),
              (QStringList{u"NF 1/001-9501"_s, u"Orçamento 001-O/950"_s, u"Orçamento 001-O/950"_s,
                           u"Orçamento 001-O/950"_s}));
    EXPECT_EQ(Coluna(dm.qr_Ivo, u"FLGEST"_s), (QStringList{u"E"_s, u"P"_s, u"F"_s, u"A"_s}));
    EXPECT_EQ(Coluna(dm.qr_Ivo, u"QTDSEP"_s), (QStringList{u"0,0000"_s, u"1,0000"_s, u"1,0000"_s, u"3,0000"_s}));
    EXPECT_EQ(Coluna(dm.qr_Ivo, u"CARGAS"_s), (QStringList{u"HIS9501-001/9501"_s, u"HIS9502-001/9502"_s, QString(), QString()}));
    auto *ivo = W<DBGrid>("gd_Ivo");
    EXPECT_EQ(ivo->ColumnKind(ivo->ColumnIndex(u"FLGEST"_s)), GridColumnKind::Combo);
    SalvaTela(tela, u"frmHistoricoOrcamento_separacoes"_s);

    // 951: no note, manifest nor delivery item
    VaiPara(u"O/951"_s);
    EXPECT_EQ(Coluna(dm.qrItensOrcamento, u"ORDITE"_s), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_TRUE(dm.qrNotas->IsEmpty());
    EXPECT_TRUE(dm.qrRomaneios->IsEmpty());
    EXPECT_TRUE(dm.qrItemRomaneio->IsEmpty());
    EXPECT_TRUE(dm.qr_Ivo->IsEmpty());
    // the service order 952 shows the delivery items of DAV O/952, not its own
    VaiPara(u"S/952"_s);
    EXPECT_EQ(Coluna(dm.qr_Ivo, u"DOCUME"_s), QStringList{u"Orçamento 001-O/952"_s});
    EXPECT_EQ(Coluna(dm.qr_Ivo, u"QTDSEP"_s), QStringList{u"3,0000"_s});
}

TEST_F(TelaHistoricoTest, PrintTicksAreMarkedInTheGridAndNeverReachTheDatabase)
{
    auto itens = [] {
        Query q(&suite->Geral());
        q.SQL().SetText(u"SELECT md5(string_agg(i::text, ',' ORDER BY i.numped, i.numite)) AS h FROM tt_ior i"_s);
        q.Open();
        return q.FieldByName(u"h"_s).AsString();
    };
    const QString antes = itens();
    Abre();
    Cliente(u"950"_s);
    Tecla(Qt::Key_F4);
    TdmHistoricoOrcamento &dm = tela->Dados();
    auto marcas = [&] { return Coluna(dm.qrItensOrcamento, u"REPLICAR"_s).join(QString()); };
    ASSERT_EQ(marcas(), u"TTT"_s);

    // the box of the second item, then the three buttons
    auto *grade = W<DBGrid>("gridItensOrcamento");
    W<QTabWidget>("pgDetalhes")->setCurrentWidget(W<QWidget>("tsItens"));
    grade->setFocus();
    grade->setCurrentIndex(grade->model()->index(1, grade->ColumnIndex(u"REPLICAR"_s)));
    QTest::keyClick(grade, Qt::Key_Space);
    EXPECT_EQ(marcas(), u"TFT"_s);
    EXPECT_EQ(dm.ItensMarcados(), (QList<int>{1, 3}));
    W<QToolButton>("bt_InverteSelecao")->click();
    EXPECT_EQ(marcas(), u"FTF"_s);
    W<QToolButton>("bt_DesmarcarTodos")->click();
    EXPECT_EQ(marcas(), u"FFF"_s);
    EXPECT_TRUE(dm.ItensMarcados().isEmpty());
    W<QToolButton>("bt_MarcarTodos")->click();
    EXPECT_EQ(marcas(), u"TTT"_s);
    W<QToolButton>("bt_DesmarcarTodos")->click();

    // another DAV and back: ticked again; the items as they were
    VaiPara(u"O/951"_s);
    VaiPara(u"O/950"_s);
    EXPECT_EQ(marcas(), u"TTT"_s);
    EXPECT_EQ(itens(), antes);
}

TEST_F(TelaHistoricoTest, TheTwoStatesAndTheirKeys)
{
    Abre();
    auto estado = [&](bool resultado) {
        EXPECT_EQ(W<QWidget>("pnFiltros")->isEnabled(), !resultado);
        EXPECT_EQ(W<QWidget>("btPesquisar")->isEnabled(), !resultado);
        for (const char *b : {"btCancelar", "btImprimir", "pnConsultaNota", "btConsultaNota"})
            EXPECT_EQ(W<QWidget>(b)->isEnabled(), resultado) << b;
    };
    estado(false);

    // a search that finds nothing stays filtering, back on the client's branch
    tela->activateWindow();
    QApplication::setActiveWindow(tela);
    Marca("ckOrcamento");
    Escolhe("cbFILORC", u"001"_s);
    W<QLineEdit>("cbNUMPED")->setText(u"00009999"_s);
    Tecla(Qt::Key_F4);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Nenhum DAV satisfaz a condição"_s});
    EXPECT_EQ(respostas.Shown()[0].flags, mb::ICONINFORMATION | mb::OK);
    estado(false);
    EXPECT_TRUE(W<QWidget>("cbfilcli")->hasFocus());
    EXPECT_FALSE(tela->Dados().qrOrcamento->Active());

    // Enter moves to the next control; F4 searches from anywhere
    W<QWidget>("cbNUMPED")->setFocus();
    QTest::keyClick(W<QWidget>("cbNUMPED"), Qt::Key_Return);
    EXPECT_FALSE(W<QWidget>("cbNUMPED")->hasFocus());
    W<QLineEdit>("cbNUMPED")->setText(u"00000950"_s);
    QTest::keyClick(W<QWidget>("cbNUMPED"), Qt::Key_F4);
    ASSERT_EQ(Davs(), QStringList{u"O/950"_s});
    estado(true);
    EXPECT_TRUE(W<QWidget>("gridOrcamento")->hasFocus());

    // Esc cancels the result and closes every query; Esc again closes the window
    QTest::keyClick(W<QWidget>("gridOrcamento"), Qt::Key_Escape);
    estado(false);
    TdmHistoricoOrcamento &dm = tela->Dados();
    for (Query *q : {dm.qrOrcamento, dm.qrItensOrcamento, dm.qrNotas, dm.qrRomaneios, dm.qrItemRomaneio, dm.qr_Ivo})
        EXPECT_FALSE(q->Active()) << q->objectName().toStdString();
    ASSERT_FALSE(tela.isNull());
    QTest::keyClick(W<QWidget>("cbNUMPED"), Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tela.isNull());
}

TEST_F(TelaHistoricoTest, TheDavNumberAndTheDavLookup)
{
    Abre();
    struct Caso {
        QString digitado, normalizado;
    };
    const Caso casos[] = {
        {u"123"_s, u"00000123"_s},
        {u" 950 "_s, u"00000950"_s},
        {u"00000950"_s, u"00000950"_s},
        // the printed number, with its two leading zeros
        {u"0000000950"_s, u"00000950"_s},
        {u"123456789"_s, u"3456789"_s},
        {QString(), QString()},
    };
    Marca("ckOrcamento");
    for (const Caso &c : casos) {
        Digita("cbNUMPED", c.digitado);
        EXPECT_EQ(W<QLineEdit>("cbNUMPED")->text(), c.normalizado) << c.digitado.toStdString();
    }

    // the lookup, searched for the client's DAVs and confirmed on 950
    aoMostrar = [&](QDialog &d) {
        ASSERT_EQ(&d, static_cast<QDialog *>(ord));
        ord->findChild<QCheckBox *>(u"chCliente"_s)->setChecked(true);
        DefineValorComboDominio(ord->findChild<QComboBox *>(u"cbfilcli"_s), u"001"_s);
        auto *codigo = ord->findChild<QLineEdit *>(u"cdcliente"_s);
        codigo->setText(u"950"_s);
        Q_EMIT codigo->editingFinished();
        ord->findChild<QDateTimeEdit *>(u"dtde"_s)->setDate(QDate(2024, 3, 1));
        ord->btPesquisar()->click();
        ASSERT_TRUE(dmOrd->qrDin_Pes().Active()) << respostas.Texts().join(u" | "_s).toStdString();
        ASSERT_TRUE(dmOrd->qrDin_Pes().Locate(u"NUMPED"_s, u"00000950"_s));
        QTest::keyClick(ord->Grade(), Qt::Key_F12);
    };
    W<QToolButton>("btNUMPED")->click();
    EXPECT_EQ(dialogos, QStringList{u"frmAchaOrd"_s});
    EXPECT_EQ(ValorComboDominio(W<QComboBox>("cbFILORC")), u"001"_s);
    EXPECT_EQ(W<QLineEdit>("cbNUMPED")->text(), u"00000950"_s);
    EXPECT_FALSE(dmOrd->qrDin_Pes().Active());
}
