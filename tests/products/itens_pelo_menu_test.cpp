// The grade items of the product screen as a clerk works them from "Produtos" > "Cadastro":
// codes moved between items and one F12, values copied between rows, the unit cells typed with
// the keys, a price typed into a cell of fewer decimals, the refusals of the save.
#include "cadastro_pelo_menu.h"

#include <QMenu>
#include <QScrollBar>

namespace produto {
namespace {

class ItensPeloMenu : public PeloMenu {
protected:
    static void SetUpTestSuite() { Loja(u"produto_itens_pelo_menu"_s); }

    // The T-shirt loaded from its code (what a refused save left undone first).
    void CarregaCamiseta()
    {
        QApplication::setActiveWindow(janela.get());
        if (tela->Edicao())
            W<QAbstractButton>("btDesfaz")->click();
        DigitaCodigo(u"1"_s);
        ASSERT_TRUE(tela->Edicao()) << Mensagens().toStdString();
        respostas.Clear();
    }
    // The next column the grid shows after the one given.
    static int ProximaColuna(DBGrid *g, int coluna)
    {
        for (int c = coluna + 1; c < g->model()->columnCount(); ++c)
            if (!g->isColumnHidden(c))
                return c;
        return coluna;
    }
};

using Item = std::pair<int, int>;   // colour and size of a T-shirt item

// A code typed into an item: the one another item held when the case began, or a text of its
// own (empty: the cell cleared).
struct Passo {
    Item item;
    Item de;
    QString texto;
};
struct Movimento {
    const char *nome;
    QList<Passo> passos;
};
// Codes moved up and down the grid, swapped and rotated, as a clerk types them one after the
// other (each code freed before it is typed again).
const Movimento kMovimentos[] = {
    {"moved up", {{{2, 11}, {}, u"NOVA"_s}, {{1, 11}, {2, 11}, {}}}},
    {"moved down", {{{1, 12}, {}, u"NOVA"_s}, {{2, 12}, {1, 12}, {}}}},
    {"swapped", {{{1, 13}, {}, {}}, {{2, 13}, {1, 13}, {}}, {{1, 13}, {2, 13}, {}}}},
    {"rotated among three", {{{2, 11}, {}, {}}, {{1, 12}, {2, 11}, {}}, {{1, 11}, {1, 12}, {}}, {{2, 11}, {1, 11}, {}}}},
};

// References and barcodes moved between the T-shirt's items in every direction, then one F12:
// the other station reads each item with the code it was given, and a code another product
// takes meanwhile refuses the save in Portuguese with nothing written, every edit kept.
TEST_F(ItensPeloMenu, CodesMovedBetweenItemsSaveInOneF12)
{
    ASSERT_NE(AbrePeloMenu(), nullptr);
    auto *grade = W<DBGrid>("gdGrade");
    auto *refs = W<DBGrid>("gdRefVenda");
    const auto onde = [](Item i) {
        return u" WHERE filmat = '001' AND codmat = '    1' AND codcor = %1 AND codtam = %2"_s.arg(i.first).arg(i.second);
    };
    const struct {
        const char *nome;
        QString novo;   // the text "NOVA" stands for
        std::function<QString(Item)> guardado;
        std::function<void(Item, const QString &)> digita;
    } tipos[] = {
        {"grade references", u"CAM100-NOVA"_s,
         [&](Item i) { return B(u"SELECT refpro FROM tt_gra"_s + onde(i)); },
         [&](Item i, const QString &codigo) {
             ClicaItem(i.first, i.second);
             DigitaNaCelula(grade, u"REFPRO"_s, codigo);
         }},
        // (the black P and M share a box label besides their own barcodes: it stays)
        {"barcodes", u"7890000002011"_s,
         [&](Item i) {
             return B(u"SELECT string_agg(trim(codean), ',') FROM tt_ean"_s + onde(i) +
                      u" AND codean <> '2000000000015'"_s);
         },
         [&](Item i, const QString &codigo) {
             ClicaItem(i.first, i.second);
             Mostra("pcGrade", "tsRefVenda");
             ASSERT_GE(ClicaLinhaGrade(refs, u"CODEAN"_s, [](Query &r) {
                           return r.FieldByName(u"CODEAN"_s).AsString().trimmed() != u"2000000000015"_s;
                       }),
                       0);
             DigitaNaCelula(refs, u"CODEAN"_s, codigo);
         }},
    };
    int n = 0;
    for (const auto &tipo : tipos)
        for (const Movimento &m : kMovimentos) {
            SCOPED_TRACE(std::string(tipo.nome) + ", " + m.nome);
            ASSERT_NO_FATAL_FAILURE(CarregaCamiseta());
            QMap<Item, QString> codigos;
            for (const Passo &p : m.passos)
                codigos[p.item] = tipo.guardado(p.item);
            const QMap<Item, QString> antes = codigos;
            const QString novo = tipo.novo.chopped(1) + QString::number(++n);
            for (const Passo &p : m.passos) {
                const QString codigo = p.de != Item() ? antes.value(p.de) : p.texto == u"NOVA"_s ? novo : p.texto;
                ASSERT_NO_FATAL_FAILURE(tipo.digita(p.item, codigo));
                codigos[p.item] = codigo;
            }
            EXPECT_FALSE(Mensagens().contains(u"repetida"_s) || Mensagens().contains(u"já informada"_s))
                << Mensagens().toStdString();
            respostas.Clear();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
            QApplication::processEvents();
            EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
            ASSERT_FALSE(tela->Edicao()) << "saved: view mode";
            for (auto it = codigos.cbegin(); it != codigos.cend(); ++it)
                EXPECT_EQ(tipo.guardado(it.key()), it.value()) << it.key().first << "/" << it.key().second;
        }

    // a rotation whose new code another product's item takes before the F12
    ASSERT_NO_FATAL_FAILURE(CarregaCamiseta());
    const QString a = tipos[0].guardado({1, 11}), b = tipos[0].guardado({1, 12}), c = tipos[0].guardado({1, 13});
    for (const auto &[item, codigo] : {std::pair{Item{1, 13}, u"CAM100-OUTRA"_s}, {Item{1, 12}, c}, {Item{1, 11}, b},
                                       {Item{1, 13}, a}})
        ASSERT_NO_FATAL_FAILURE(tipos[0].digita(item, codigo));
    ASSERT_NO_FATAL_FAILURE(tipos[0].digita({2, 11}, u"CAM100-OUTRA"_s));
    outra.ExecuteDirect(u"UPDATE tt_gra SET refpro = 'CAM100-OUTRA'"
                        u" WHERE filmat = '001' AND codmat = '    2' AND codcor = 3 AND codtam = 11"_s);
    respostas.Clear();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_TRUE(Mensagens().contains(u"Referência repetida"_s)) << Mensagens().toStdString();
    EXPECT_TRUE(tela->Edicao()) << "refused: still editing";
    EXPECT_EQ(tipos[0].guardado({1, 11}), a);
    EXPECT_EQ(tipos[0].guardado({1, 12}), b);
    EXPECT_EQ(tipos[0].guardado({1, 13}), c);
    // the other product lets it go: the same F12 saves what the screen still holds
    outra.ExecuteDirect(u"UPDATE tt_gra SET refpro = 'CAL200-AZ-P'"
                        u" WHERE filmat = '001' AND codmat = '    2' AND codcor = 3 AND codtam = 11"_s);
    respostas.Clear();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(tipos[0].guardado({1, 11}), b);
    EXPECT_EQ(tipos[0].guardado({1, 12}), c);
    EXPECT_EQ(tipos[0].guardado({1, 13}), a);
    EXPECT_EQ(tipos[0].guardado({2, 11}), u"CAM100-OUTRA"_s);
}

// Values copied from one row to others, in the state and supplier tax grids, copy values, never
// the texts the cells show: the producer's supplier rows built by "Replicar valores" from the
// state rows, with SP's ICMS reduction rule ("33,33" in the reduction table) and rate (18), and
// SP's reduction rule replicated to the other state rows, are stored as such by F12.
TEST_F(ItensPeloMenu, ValuesCopiedBetweenRowsAreValuesNeverTheTextsShown)
{
    outra.ExecuteDirect(
        u"INSERT INTO td_ire (codtab, icmsre, re_ati, redcon, aplcon) VALUES (901, '33,33', 'T', '0', 'T');"
        u"UPDATE tt_iuf SET redali = 901, mvaven = 40 WHERE filmat = '001' AND codmat = '    1' AND estado = 'SP';"
        u"INSERT INTO tt_iuf (filmat, codmat, estado, regesp, resicm, subtri, calsub, flgred) VALUES"
        u"  ('001', '    1', 'RJ', 0, 18, '0', 'R', 'C');"
        u"INSERT INTO tt_end (filcli, codcli, codfil, numend, endere, sigest) VALUES"
        u"  ('001', '   101', '001', 1, 'RUA DA MALHA, 5', 'SP');"_s);
    const auto limpa = qScopeGuard([this] {
        outra.ExecuteDirect(u"DELETE FROM tt_ifo WHERE filmat = '001' AND codmat = '    1';"
                            u"DELETE FROM tt_iuf WHERE filmat = '001' AND codmat = '    1' AND estado = 'RJ';"
                            u"UPDATE tt_iuf SET redali = NULL, mvaven = NULL WHERE filmat = '001' AND codmat = '    1';"
                            u"DELETE FROM td_ire WHERE codtab = 901;"
                            u"DELETE FROM tt_end WHERE filcli = '001' AND codcli = '   101';"_s);
    });
    ASSERT_NE(AbrePeloMenu(), nullptr);
    ASSERT_NO_FATAL_FAILURE(CarregaCamiseta());
    Mostra("pcGeral", "tsImpostos");
    Mostra("pcimpostos", "tsEstaduais");
    auto *estados = W<DBGrid>("gdIUF");
    ASSERT_GE(ClicaLinhaGrade(estados, u"ICMSRE"_s,
                              [](Query &r) { return r.FieldByName(u"ESTADO"_s).AsString() == u"SP"_s; }),
              0);
    ASSERT_EQ(estados->SelectedField()->FieldName().toUpper(), u"ICMSRE"_s);
    W<QMenu>("pm_Replicar")->findChild<QAction *>(u"mi_ReplicarParaTodos"_s)->trigger();
    Mostra("pcimpostos", "tsImpostosFornecedores");
    W<QAbstractButton>("bt_ReplicarImpostosFornecedor")->click();
    QApplication::processEvents();
    EXPECT_EQ(tela->Dados().qrIFO->RecordCount(), 1);
    respostas.Clear();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
    EXPECT_FALSE(tela->Edicao());
    EXPECT_EQ(B(u"SELECT string_agg(estado || '=' || COALESCE(redali::text, '-'), ',' ORDER BY estado) FROM tt_iuf"
                u" WHERE filmat = '001' AND codmat = '    1'"_s),
              u"RJ=901,SP=901"_s);
    EXPECT_EQ(B(u"SELECT uf_ori || ' ' || redicm::text || ' ' || pericm_int_orig::text || ' ' || pericm_int_dest::text || ' ' || permva::text"
                u"  FROM tt_ifo WHERE filmat = '001' AND codmat = '    1' AND filfor = '001' AND codfor = '   101'"_s),
              u"SP 33.3300 18.0000 18.0000 40.0000"_s);
}

// With the store's prices shown with 2 decimals, the price cell takes what it shows: a text with
// more decimals is refused in Portuguese naming the column, the price as it was; F12 stores the
// last price taken.
TEST_F(ItensPeloMenu, APriceCellOfTwoDecimalsTakesWhatItShows)
{
    outra.ExecuteDirect(u"UPDATE tt_cfg SET ckpapredec = '2'"_s);
    const auto volta = qScopeGuard([this] { outra.ExecuteDirect(u"UPDATE tt_cfg SET ckpapredec = 'F'"_s); });
    ASSERT_NE(AbrePeloMenu(), nullptr);
    ASSERT_NO_FATAL_FAILURE(CarregaCamiseta());
    ClicaItem(1, 13);
    Mostra("pcGrade", "tsTabelaPreco");
    auto *precos = W<DBGrid>("gdPreco");
    ASSERT_TRUE(precos->DataSet()->Locate(u"DESPRE"_s, u"VAREJO"_s));
    Field &precov = precos->DataSet()->FieldByName(u"PRECOV"_s);
    const struct {
        const char *texto;
        const char *guardado;   // empty: refused, the price as it was
        const char *mostrado;
    } casos[] = {
        {"0,125", "", ""},
        {"0.005", "", ""},
        {"12,345", "", ""},
        {"0,13", "0.13", "0,13"},
        {"0.25", "0.25", "0,25"},
        {"12.5", "12.5", "12,50"},
        {"1.234,5", "1234.5", "1.234,50"},
        {"54,9000", "54.9", "54,90"},
        {"49,99", "49.99", "49,99"},
    };
    QString antes = precov.AsString(), mostradoAntes = precos->CellText(precos->CurrentLine(), precos->ColumnIndex(u"PRECOV"_s));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        respostas.Clear();
        DigitaNaCelula(precos, u"PRECOV"_s, QString::fromLatin1(c.texto));
        const QString mostrado = precos->CellText(precos->CurrentLine(), precos->ColumnIndex(u"PRECOV"_s));
        if (*c.guardado == 0) {
            EXPECT_TRUE(Mensagens().contains(u"casas decimais"_s) && Mensagens().contains(u"\"Valor\""_s))
                << Mensagens().toStdString();
            EXPECT_EQ(precov.AsString(), antes);
            EXPECT_EQ(mostrado, mostradoAntes);
        } else {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
            EXPECT_EQ(precov.AsFloat(), QString::fromLatin1(c.guardado).toDouble());
            EXPECT_EQ(mostrado, QString::fromUtf8(c.mostrado));
            antes = precov.AsString();
            mostradoAntes = mostrado;
        }
    }
    respostas.Clear();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(B(u"SELECT precov::text FROM tt_pre WHERE filmat = '001' AND codmat = '    1' AND codcor = 1"
                u" AND codtam = 13 AND filpre = '001' AND codpre = 1"_s),
              u"49.9900"_s);
}

// A new barcode row whose code is refused (another product's) is emptied by the screen; the row
// it emptied is withdrawn, class chosen or not, so F12 saves the rest without a word about a
// sales reference without code.
TEST_F(ItensPeloMenu, ABarcodeRowTheScreenEmptiedIsWithdrawn)
{
    ASSERT_NE(AbrePeloMenu(), nullptr);
    auto *refs = W<DBGrid>("gdRefVenda");
    const QString alheio = B(u"SELECT min(codean) FROM tt_ean WHERE filmat = '001' AND codmat = '    2'"_s);
    ASSERT_FALSE(alheio.isEmpty());
    const QString item = u" WHERE filmat = '001' AND codmat = '    1' AND codcor = 2 AND codtam = 12"_s;
    const QString antes = B(u"SELECT string_agg(trim(codean), ',' ORDER BY codean) FROM tt_ean"_s + item);
    for (const bool comClasse : {false, true}) {
        SCOPED_TRACE(comClasse ? "class chosen first" : "code typed first");
        ASSERT_NO_FATAL_FAILURE(CarregaCamiseta());
        ClicaItem(2, 12);
        DigitaNaCelula(W<DBGrid>("gdGrade"), u"PESLIQ"_s, comClasse ? u"0,31"_s : u"0,3"_s);
        Mostra("pcGrade", "tsRefVenda");
        const int linhas = refs->DataSet()->RecordCount();
        W<QAbstractButton>("btInsereRefVen")->click();
        if (comClasse)
            EscolheNaCelula(refs, u"DESEAN"_s, u"EAN-13"_s);
        DigitaNaCelula(refs, u"CODEAN"_s, alheio);
        EXPECT_TRUE(Mensagens().contains(u"Referência repetida"_s)) << Mensagens().toStdString();
        EXPECT_EQ(refs->DataSet()->FieldByName(u"CODEAN"_s).AsString(), QString());
        respostas.Clear();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
        QApplication::processEvents();
        EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
        EXPECT_FALSE(tela->Edicao());
        EXPECT_EQ(refs->DataSet()->RecordCount(), linhas);
        EXPECT_EQ(B(u"SELECT string_agg(trim(codean), ',' ORDER BY codean) FROM tt_ean"_s + item), antes);
        EXPECT_EQ(B(u"SELECT pesliq::text FROM tt_gra"_s + item), comClasse ? u"0.3100"_s : u"0.3000"_s);
    }
}

// Each refusal of F12 puts the focus on what it names: its tabs in front, its grid focused on the
// row and cell, scrolled to it (the items grid's unit far to the right).
TEST_F(ItensPeloMenu, ARefusalOfTheSavePutsTheFocusOnTheCellItNames)
{
    ASSERT_NE(AbrePeloMenu(), nullptr);
    const struct {
        const char *nome;
        const char *antes, *depois;   // the stored rows changed for the case, and back
        std::function<void()> tela;   // what the clerk does before F12
        const char *mensagem;
        const char *aba, *grade, *campo;
        std::function<bool(Query &)> linha;
    } casos[] = {
        {"an item without its sales unit",
         "UPDATE tt_gra SET unidad = NULL WHERE filmat = '001' AND codmat = '    1' AND codcor = 2 AND codtam = 13",
         "UPDATE tt_gra SET unidad = 'UN' WHERE filmat = '001' AND codmat = '    1' AND codcor = 2 AND codtam = 13",
         [] {}, "Informe a unidade de venda.", "tsItens", "gdGrade", "UNIDAD",
         [](Query &q) { return q.FieldByName(u"CODCOR"_s).AsInteger() == 2 && q.FieldByName(u"CODTAM"_s).AsInteger() == 13; }},
        {"a state row without its substitution",
         "UPDATE tt_iuf SET calsub = NULL WHERE filmat = '001' AND codmat = '    1' AND estado = 'SP'",
         "UPDATE tt_iuf SET calsub = 'R' WHERE filmat = '001' AND codmat = '    1' AND estado = 'SP'", [] {},
         "Informe o Produto Substituído para a UF: SP.", "tsEstaduais", "gdIUF", "CALSUB",
         [](Query &q) { return q.FieldByName(u"ESTADO"_s).AsString() == u"SP"_s; }},
        {"a sales reference with its class and no code", "SELECT 1", "SELECT 1",
         [this] {
             ClicaItem(1, 13);
             Mostra("pcGrade", "tsRefVenda");
             W<QAbstractButton>("btInsereRefVen")->click();
             EscolheNaCelula(W<DBGrid>("gdRefVenda"), u"DESEAN"_s, u"EAN-13"_s);
             ClicaItem(2, 11);
         },
         "Há Referência de Venda sem código.", "tsRefVenda", "gdRefVenda", "CODEAN",
         [](Query &q) {
             return q.FieldByName(u"CODCOR"_s).AsInteger() == 1 && q.FieldByName(u"CODTAM"_s).AsInteger() == 13
                    && q.FieldByName(u"CODEAN"_s).AsString().isEmpty();
         }},
        {"a grade reference another product took meanwhile", "SELECT 1",
         "UPDATE tt_gra SET refpro = 'CAL200-AZ-M' WHERE filmat = '001' AND codmat = '    2' AND codtam = 12",
         [this] {
             ClicaItem(2, 12);
             DigitaNaCelula(W<DBGrid>("gdGrade"), u"REFPRO"_s, u"CAM100-TOMADA"_s);
             ClicaItem(1, 11);
             outra.ExecuteDirect(u"UPDATE tt_gra SET refpro = 'CAM100-TOMADA'"
                                 u" WHERE filmat = '001' AND codmat = '    2' AND codtam = 12"_s);
         },
         "Referência repetida", "tsItens", "gdGrade", "REFPRO",
         [](Query &q) { return q.FieldByName(u"CODCOR"_s).AsInteger() == 2 && q.FieldByName(u"CODTAM"_s).AsInteger() == 12; }},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        outra.ExecuteDirect(QString::fromLatin1(c.antes));
        const auto volta = qScopeGuard([&] { outra.ExecuteDirect(QString::fromLatin1(c.depois)); });
        ASSERT_NO_FATAL_FAILURE(CarregaCamiseta());
        c.tela();
        respostas.Clear();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
        QApplication::processEvents();
        EXPECT_TRUE(Mensagens().contains(QString::fromUtf8(c.mensagem))) << Mensagens().toStdString();
        ASSERT_TRUE(tela->Edicao());
        auto *aba = W<QWidget>(c.aba);
        auto *grade = W<DBGrid>(c.grade);
        EXPECT_TRUE(aba->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), grade);
        ASSERT_GE(grade->CurrentLine(), 0);
        EXPECT_TRUE(c.linha(*grade->DataSet()));
        EXPECT_EQ(grade->currentIndex().column(), grade->ColumnIndex(QString::fromLatin1(c.campo)));
        EXPECT_TRUE(grade->viewport()->rect().intersects(grade->visualRect(grade->currentIndex())));
        SalvaTela(tela->parentWidget(), u"produto_recusa_"_s + QString::fromLatin1(c.grade));
    }
}

// A new item's discounts and margins show as they will after the save and the next load: one
// format for the value typed, the value a new item starts with and the value stored.
TEST_F(ItensPeloMenu, TheDiscountsOfANewItemShowOneFormatBeforeAndAfterTheSave)
{
    ASSERT_NE(AbrePeloMenu(), nullptr);
    ASSERT_NO_FATAL_FAILURE(CarregaCamiseta());
    auto *grade = W<DBGrid>("gdGrade");
    auto *precos = W<DBGrid>("gdPreco");
    ASSERT_NO_FATAL_FAILURE(InsereItemDaGrade(tela, grade, 3, 13, u"CAM100-AZ-G"_s));
    DigitaNaCelula(grade, u"DESMAX"_s, u"12,5"_s);
    for (const QString &unidade : {u"UNIDAD"_s, u"UNIFOR"_s})
        DaNaCelula(grade, unidade, u"UN"_s);
    DigitaNaCelula(grade, u"PRECOM"_s, u"18,5"_s);
    const QStringList colunasGrade{u"DESIDE"_s, u"DESMAX"_s, u"PERLUC"_s, u"PERCOM"_s, u"MARKUP"_s};
    const QStringList colunasPreco{u"DESIDE"_s, u"DESMAX"_s, u"MULTIP"_s, u"MARKUP"_s};
    const auto textos = [&] {
        QStringList t;
        ClicaItem(3, 13);
        for (const QString &c : colunasGrade)
            t << c + u'=' + grade->CellText(grade->CurrentLine(), grade->ColumnIndex(c));
        Mostra("pcGrade", "tsTabelaPreco");
        EXPECT_TRUE(precos->DataSet()->Locate(u"DESPRE"_s, u"VAREJO"_s));
        for (const QString &c : colunasPreco)
            t << u"preço "_s + c + u'=' + precos->CellText(precos->CurrentLine(), precos->ColumnIndex(c));
        return t;
    };
    const QStringList antes = textos();
    respostas.Clear();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tela.data(), Qt::Key_F12);
    QApplication::processEvents();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << Mensagens().toStdString();
    ASSERT_FALSE(tela->Edicao());
    ASSERT_NO_FATAL_FAILURE(CarregaCamiseta());
    EXPECT_EQ(textos(), antes);
}

// A unit chosen in its cell and left with Enter or Tab: the grid stands on the next column it
// shows, scrolled no further back than it was, so the next double-click edits what is under the
// mouse (never the reference at the far left).
TEST_F(ItensPeloMenu, TheItemsGridKeepsItsColumnAndScrollAfterAUnitIsTyped)
{
    ASSERT_NE(AbrePeloMenu(), nullptr);
    auto *grade = W<DBGrid>("gdGrade");
    const struct {
        const char *campo;
        Qt::Key tecla;
        const char *unidade;
    } casos[] = {
        {"UNIDAD", Qt::Key_Tab, "CX"},    {"UNIDAD", Qt::Key_Return, "PR"}, {"UNIFOR", Qt::Key_Return, "CX"},
        {"UNIFOR", Qt::Key_Tab, "KT"},    {"UNIEMB", Qt::Key_Return, "CX"}, {"UNIEMB", Qt::Key_Tab, "UN"},
    };
    for (const auto &c : casos) {
        const QString campo = QString::fromLatin1(c.campo);
        SCOPED_TRACE(campo.toStdString() + (c.tecla == Qt::Key_Tab ? " Tab" : " Enter"));
        ASSERT_NO_FATAL_FAILURE(CarregaCamiseta());
        ClicaItem(2, 12);
        const int coluna = grade->ColumnIndex(campo);
        const QModelIndex celula = grade->model()->index(grade->CurrentLine(), coluna);
        grade->scrollTo(celula);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
        ASSERT_EQ(grade->currentIndex(), celula);
        const int rolagem = grade->horizontalScrollBar()->value();
        ASSERT_GT(rolagem, 0) << "the unit columns are off to the right";
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(celula).center());
        auto *combo = grade->viewport()->findChild<QComboBox *>();
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(combo->findData(QString::fromLatin1(c.unidade)));
        QTest::keyClick(combo, c.tecla);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(tela->Dados().Grade->FieldByName(campo).AsString(), QString::fromLatin1(c.unidade));
        EXPECT_EQ(grade->currentIndex().row(), celula.row());
        EXPECT_EQ(grade->currentIndex().column(), ProximaColuna(grade, coluna))
            << grade->currentIndex().column() << " " << Mensagens().toStdString();
        EXPECT_GE(grade->horizontalScrollBar()->value(), rolagem);
    }
}

} // namespace
} // namespace produto
