// The manual stock entry screen on the real server, typed as a user does: the defaults of a
// new row and the reasons, references by grade reference, basic reference and barcode, the
// unit value and total with the quantity multiple, the batch of a row, splitting a row, rows
// from an issued sale or a purchase invoice, posting with F12 (a refused or failed posting
// keeps every row, a database error reaches the error form) and the print-out read back.
#include "support/celula_grade.h"
#include "support/paths.h"
#include "foundation/ljfmsger.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/output.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "shell/ljfrelat.h"
#include "shell/ljfabricaformularios.h"
#include "shell/ljfprinc.h"
#include "stock/ljdsalest.h"
#include "stock/ljflcto.h"
#include "stock/meias.h"
#include "stock/ljflotes.h"
#include "stock/ljfsalest.h"
#include "stock/ljrimplan.h"
#include "stock/stock_forms.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/print.h"
#include "support/screenshot.h"
#include "support/testdb.h"
#include "support/linhas_sql.h"

#include <QAction>
#include <QApplication>
#include <QBitArray>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QModelIndex>
#include <QObject>
#include <QScopeGuard>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

DatabaseSuite *suite = nullptr;

}  // namespace

class TelaLancamentoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"lancamento_tela"_s);
        for (const char *arquivo :
             {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql", "db/demo/211_estoque_inventarios.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        // One reason per value kind, editable, for the missing-value texts; an inactive exit.
        suite->Exec(u"INSERT INTO td_lan (codtab, deslan, sinlan, lanati, lanedi, lanvlr) VALUES"
                    " (11, 'KIND C', '+', 'T', 'T', 'C'), (12, 'KIND G', '+', 'T', 'T', 'G'),"
                    " (13, 'KIND M', '+', 'T', 'T', 'M'), (14, 'KIND R', '+', 'T', 'T', 'R'),"
                    " (15, 'KIND V', '+', 'T', 'T', 'V'), (16, 'PERDA ANTIGA', '-', 'F', 'F', 'R');"
                    // the demo's reasons priced by the replacement cost, known without any purchase
                    "UPDATE td_lan SET lanvlr = 'R' WHERE codtab IN (2, 3, 5)"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        FilialTrabalho = u"001"_s;
        UsuarioFilial = u"001"_s;
        UsuarioCodigo = u"     3"_s;
        UsuarioApelido = u"VENDEDOR"_s;
        UsuarioFilialAtiva.clear();
        Permissoes({170, 181, 412, 367});
        antes = LocalizadoresPrograma();
        // The grade lookup: what is typed is looked up by the screen itself.
        LocalizadoresPrograma().LocalizaGrade = [](QString &r, bool) { return !r.trimmed().isEmpty(); };
        // The batch lookup: a number that names one active batch is answered at once; the
        // dialog picks the next number of the script.
        LocalizadoresPrograma().LocalizaLote = [this](QString &codfil, QString &sequen, QString &filfor,
                                                      QString &codfor, QString &nomfor, QString &ultnom,
                                                      QString &filmat, QString &codmat, QString &numlot,
                                                      QString &codcor, QString &codtam, bool dialogo) {
            if (dialogo) {
                ++dialogosLote;
                filtrosLote << numlot;
                numlot = escolhasLote.isEmpty() ? QString() : escolhasLote.takeFirst();
            }
            const QStringList l = Le(u"SELECT lot.codfil, lot.sequen, lot.filfor, lot.codfor, cli.nomcli, cli.ultnom"
                                     " FROM tt_lot lot JOIN tt_cli cli ON cli.filcli = lot.filfor AND cli.codcli = lot.codfor"
                                     " WHERE lot.filmat = '%1' AND lot.codmat = '%2' AND lot.codcor = %3"
                                     " AND lot.numlot = '%4' AND lot.lotati = 'T'"_s.arg(filmat, codmat, codcor, numlot));
            if (numlot.isEmpty() || l.isEmpty()) {
                numlot.clear();
                return false;
            }
            const QStringList v = l.first().split(u'|');
            codfil = v[0], sequen = v[1], filfor = v[2], codfor = v[3], nomfor = v[4], ultnom = v[5];
            (void)codtam;
            return true;
        };
        outra.Open(testdb::params(suite->Name()));
        Abre();
    }
    void TearDown() override
    {
        tela.reset();
        SetModalRunner(nullptr);
        LocalizadoresPrograma() = antes;
        outra.Close();
    }
    void Abre()
    {
        tela = std::make_unique<TFrmLcto>();
        tela->setAttribute(Qt::WA_DeleteOnClose, false);
        tela->resize(1300, 640);
        tela->show();
        tela->activateWindow();
        QApplication::setActiveWindow(tela.get());
        QCoreApplication::processEvents();
    }
    static void Permissoes(std::initializer_list<int> numeros)
    {
        PermissoesSessao = QBitArray(1000, false);
        for (int n : numeros)
            PermissoesSessao.setBit(n - 1);
    }
    // A product of one grade item of its own: reference "TST" + code, replacement cost and
    // purchase price 10, multiple qtdmul, 20 units in the main stock.
    static void Produto(const QString &codmat, double qtdmul = 0, const QString &usalot = u"F"_s,
                        const QString &cusrep = u"10"_s, int estoque = 20)
    {
        const QString c = codmat.rightJustified(5);
        suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad, valest, usalot)"
                    " VALUES ('001', '%1', 'PRODUTO TELA %2', 'ESPEC', 'TB%2', 2, '0', 'UN', 'T', '%4');"
                    "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro, cusrep, precom, qtdmul)"
                    " VALUES ('001', '%1', 100, 100, 'TST%2', %5, %5, %3);"
                    "%6"_s.arg(c, codmat)
                        .arg(qtdmul)
                        .arg(usalot, cusrep,
                             estoque ? u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov,"
                                       " qtdmov, vlrmov, tiplan, docume) VALUES ('001', '001', '%1', 100, 100, 0,"
                                       " localtimestamp(0), %2, %2 * 10, 3, 'INICIAL')"_s.arg(c).arg(estoque)
                                     : QString()));
    }
    QStringList Le(const QString &sql) { return LinhasSql(outra, sql); }
    template <typename T> T *W(const char *nome)
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    DBGrid *Grade() { return W<DBGrid>("Grade"); }
    Query &L() { return tela->Lancamento(); }
    QString F(const char *campo) { return L().FieldByName(QString::fromLatin1(campo)).AsString(); }
    // Types into a cell of the current row: its editor, the text, Enter.
    void Digita(const QString &campo, const QString &texto)
    {
        ASSERT_TRUE(DigitaCelulaAtual(Grade(), campo, texto)) << campo.toStdString();
    }
    // Chooses the item of that code in a drop-down cell of the current row, then Enter.
    void Escolhe(const QString &campo, const QString &codigo)
    {
        ASSERT_TRUE(EscolheCelulaAtual(Grade(), campo, codigo)) << campo.toStdString() << " " << codigo.toStdString();
    }
    void Padrao(const char *combo, const QString &codigo)
    {
        auto *c = W<QComboBox>(combo);
        const int i = c->findData(codigo);
        ASSERT_GE(i, 0) << combo << " " << codigo.toStdString();
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
    }
    void Inclui() { QTest::mouseClick(W<QToolButton>("btInclui"), Qt::LeftButton); }
    void F12() { QTest::keyClick(Grade(), Qt::Key_F12); }
    // A whole row typed: reason, reference, quantity, document (and sub-stocks of a transfer).
    void Linha(const QString &motivo, const QString &ref, const QString &qtd, const QString &doc,
               const QString &para = {})
    {
        Inclui();
        Escolhe(u"CODFIL"_s, u"001"_s);
        Escolhe(u"TIPLAN"_s, motivo);
        Digita(u"REFERENCIA"_s, ref);
        Digita(u"QTDDIG"_s, qtd);
        Digita(u"DOCUME"_s, doc);
        Escolhe(u"CODMUL"_s, u"0"_s);
        if (!para.isEmpty())
            Escolhe(u"CODMULPARA"_s, para);
    }
    QStringList Lancamentos(const QString &docume)
    {
        return Le(u"SELECT codmul, qtdmov::float8, vlrmov::float8, tiplan FROM tt_lan WHERE docume = '%1'"
                  " ORDER BY sequen"_s.arg(QString(docume).replace(u"'"_s, u"''"_s)));
    }

    Connection outra{u"OutraEstacaoTela"_s};
    ScriptedAnswerer respostas;
    Localizadores antes;
    std::unique_ptr<TFrmLcto> tela;
    QStringList escolhasLote, filtrosLote;
    QString compra;
    int dialogosLote = 0;
};

// The sign letter of a reason item is the one in the parentheses that end its description,
// also for an inactive reason.
TEST_F(TelaLancamentoTest, TheSignLetterOfAReasonItem)
{
    const struct {
        QString item, letra;
    } casos[] = {
        {u"AJUSTE DE ENTRADA (+)"_s, u"+"_s},
        {u"AVARIA (-)"_s, u"-"_s},
        {u"TRANSFERÊNCIA ENTRE SUB-ESTOQUES (*)"_s, u"*"_s},
        {u"PERDA ANTIGA (-) --> Desativado"_s, u"-"_s},   // inactive: its own letter
        {u"SEM SINAL"_s, QString()},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TFrmLcto::LetraSinal(c.item), c.letra) << c.item.toStdString();
    // The lists: the grid's reasons are the work branch's and those of every branch; the
    // defaults group lists them all; an inactive reason is marked and keeps its letter.
    auto *motivo = W<QComboBox>("Motivo");
    EXPECT_LT(motivo->findData(u"6"_s), 0);   // Campinas only
    EXPECT_GE(W<QComboBox>("cbMotDef")->findData(u"6"_s), 0);
    const int inativo = motivo->findData(u"16"_s);
    ASSERT_GE(inativo, 0);
    EXPECT_EQ(motivo->itemText(inativo), u"PERDA ANTIGA (-) --> Desativado"_s);
    // The destinations are the active sub-stocks only.
    EXPECT_EQ(W<QComboBox>("cbEstoquePara")->count(), W<QComboBox>("cbEstoque")->count());
    Inclui();
    Escolhe(u"TIPLAN"_s, u"16"_s);
    EXPECT_EQ(F("SINAL"), u"-"_s);
    // The layout: titles, the two title lines, the picture of the sign, the defaults greyed.
    EXPECT_EQ(tela->windowTitle(), u"Lançamentos Avulsos no Estoque"_s);
    EXPECT_EQ(Grade()->Columns().size(), 21);
    EXPECT_EQ(Grade()->TitleLines(), 2);
    EXPECT_FALSE(W<QComboBox>("cbMpaDef")->isEnabled());
    EXPECT_FALSE(W<QComboBox>("cbResOriDef")->isEnabled());
    EXPECT_FALSE(W<QComboBox>("cbResDesDef")->isEnabled());
    EXPECT_EQ(W<QDateTimeEdit>("DataLcto")->displayFormat(), u"dd/MM/yyyy HH:mm:ss"_s);
}

// A new row takes the defaults in order; a transfer default enables the destination and the
// users; a "+" reason empties the transfer columns of a row; the last document follows.
TEST_F(TelaLancamentoTest, DefaultsOfANewRowAndTheReasonHandling)
{
    Produto(u"901"_s);
    Padrao("cbFilDef", u"001"_s);
    Padrao("cbMotDef", u"2"_s);   // transfer
    EXPECT_TRUE(W<QComboBox>("cbMpaDef")->isEnabled());
    Padrao("cbMdeDef", u"0"_s);
    Padrao("cbMpaDef", u"2"_s);
    Padrao("cbResOriDef", u"GERENTE"_s);
    Padrao("cbResDesDef", u"VENDEDOR"_s);
    EXPECT_FALSE(W<QToolButton>("btOk")->isEnabled());
    Inclui();
    EXPECT_TRUE(W<QToolButton>("btOk")->isEnabled());
    EXPECT_TRUE(W<QToolButton>("btDesfaz")->isEnabled());
    EXPECT_EQ(F("CODFIL"), u"001"_s);
    EXPECT_EQ(F("TIPLAN"), u"2"_s);
    EXPECT_EQ(F("SINAL"), u"*"_s);
    EXPECT_EQ(F("DESLAN"), u"TRANSFERÊNCIA ENTRE SUB-ESTOQUES"_s);
    EXPECT_EQ(F("LANEDI"), u"F"_s);
    EXPECT_EQ(F("CODMUL"), u"0"_s);
    EXPECT_EQ(F("MULORI"), u"ESTOQUE PRINCIPAL"_s);
    EXPECT_EQ(F("CODMULPARA"), u"2"_s);
    EXPECT_EQ(F("MULDES"), u"AVARIAS"_s);
    EXPECT_EQ(F("USUORI"), u"GERENTE"_s);
    EXPECT_EQ(F("CODORI"), u"     2"_s);
    EXPECT_EQ(F("USUDES"), u"VENDEDOR"_s);
    EXPECT_EQ(F("CODDES"), u"     3"_s);
    EXPECT_EQ(F("USALOT"), u"F"_s);
    // A document with an apostrophe is stored as the last document.
    Digita(u"REFERENCIA"_s, u"TST901"_s);
    EXPECT_EQ(F("VLRUNT"), u"10"_s);   // the replacement cost, the reason's kind
    Digita(u"DOCUME"_s, u"NF 12'3"_s);
    EXPECT_EQ(tela->UltimoDocumento(), u"NF 12'3"_s);
    // A "+" reason chosen on the transfer row empties the destination and both users.
    Escolhe(u"TIPLAN"_s, u"3"_s);
    EXPECT_EQ(F("SINAL"), u"+"_s);
    EXPECT_EQ(F("LANEDI"), u"T"_s);
    for (const char *c : {"CODMULPARA", "MULDES", "USUORI", "FILORI", "CODORI", "USUDES", "FILDES", "CODDES"})
        EXPECT_TRUE(F(c).isEmpty()) << c;
    // The next row gets the default reason's data and the last document.
    Inclui();
    EXPECT_EQ(L().RecordCount(), 2);
    EXPECT_EQ(F("DOCUME"), u"NF 12'3"_s);
    EXPECT_EQ(F("CODMULPARA"), u"2"_s);
    // A "+" default reason clears and greys the transfer defaults.
    Padrao("cbMotDef", u"3"_s);
    EXPECT_FALSE(W<QComboBox>("cbMpaDef")->isEnabled());
    EXPECT_EQ(W<QComboBox>("cbMpaDef")->currentIndex(), -1);
    EXPECT_EQ(W<QComboBox>("cbResOriDef")->currentIndex(), -1);
}

// A user without permission 170 leaving the reason list on a "+" reason is warned and the
// reason is undone; the rest of the row stays.
TEST_F(TelaLancamentoTest, WithoutPermission170OnlyTransferReasons)
{
    Produto(u"902"_s);
    Permissoes({181});
    Inclui();
    Escolhe(u"CODFIL"_s, u"001"_s);
    Digita(u"DOCUME"_s, u"DOC902"_s);
    Escolhe(u"TIPLAN"_s, u"3"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário sem permissão para fazer lançamentos"_s});
    EXPECT_TRUE(F("TIPLAN").isEmpty());
    EXPECT_TRUE(F("SINAL").isEmpty());
    EXPECT_EQ(F("DOCUME"), u"DOC902"_s);
    EXPECT_EQ(F("CODFIL"), u"001"_s);
    respostas.Clear();
    Escolhe(u"TIPLAN"_s, u"2"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(F("SINAL"), u"*"_s);
}

// References by grade reference, barcode and basic reference; an unknown text and a kit are
// refused; each value kind the product lacks has its text.
TEST_F(TelaLancamentoTest, ReferencesAndUnitValues)
{
    const QString ean = Le(u"SELECT trim(codean) FROM tt_ean WHERE codmat = '    3'"_s).value(0);
    ASSERT_FALSE(ean.isEmpty());
    const struct {
        QString texto, codmat, codtam, mensagem;
    } casos[] = {
        {u"CAM100-PT-M"_s, u"    1"_s, u"12"_s, {}},
        {ean, u"    3"_s, u"100"_s, {}},   // barcode
        {u"BON300"_s, u"    3"_s, u"100"_s, {}},   // basic reference equal to the grade one
        {u"CAL200"_s, u"    2"_s, u"11"_s, {}},   // basic reference: its first item
        {u"NADA-DISSO"_s, {}, {}, u"Nenhum registro encontrado"_s},
        {u"KIT400"_s, {}, {}, u"Não é possível fazer lançamentos no estoque para um kit de produtos."_s},
    };
    Padrao("cbMotDef", u"3"_s);
    for (const auto &c : casos) {
        respostas.Clear();
        Inclui();
        Digita(u"REFERENCIA"_s, c.texto);
        EXPECT_EQ(F("CODMAT"), c.codmat) << c.texto.toStdString();
        EXPECT_EQ(F("CODTAM"), c.codtam) << c.texto.toStdString();
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
            EXPECT_FALSE(F("DESMAT").isEmpty());
            EXPECT_EQ(F("LOT_CODMAT"), c.codmat);
            EXPECT_GT(L().FieldByName(u"VLRUNT"_s).AsFloat(), 0) << c.texto.toStdString();
        } else {
            EXPECT_EQ(respostas.Texts(), QStringList{c.mensagem}) << c.texto.toStdString();
            EXPECT_TRUE(F("REFERENCIA").isEmpty());
        }
    }
    // The description line shows the row's product with its grade's titles.
    L().SetRecNo(1);
    QCoreApplication::processEvents();
    auto *tv = W<QTreeWidget>("TvDados");
    ASSERT_EQ(tv->topLevelItemCount(), 1);
    EXPECT_EQ(tv->topLevelItem(0)->text(0), u"CAMISETA BÁSICA"_s);

    // A product without any value: each kind's text, in an error box, and no unit value.
    Produto(u"903"_s, 0, u"F"_s, u"NULL"_s, 0);
    const struct {
        QString motivo, tipo;
    } tipos[] = {{u"11"_s, u"Preço de Compra"_s},
                 {u"12"_s, u"Custo Médio Gerencial"_s},
                 {u"13"_s, u"Custo Médio Fiscal"_s},
                 {u"14"_s, u"Custo de Reposição"_s},
                 {u"15"_s, u"Preço de Venda"_s}};
    for (const auto &t : tipos) {
        respostas.Clear();
        Inclui();
        Escolhe(u"TIPLAN"_s, t.motivo);
        Digita(u"REFERENCIA"_s, u"TST903"_s);
        ASSERT_EQ(respostas.Shown().size(), 1) << t.tipo.toStdString();
        EXPECT_EQ(respostas.Shown().at(0).text, u"Não há "_s + t.tipo + u" definido para este produto"_s);
        EXPECT_EQ(respostas.Shown().at(0).caption, u"Erro"_s);
        EXPECT_EQ(L().FieldByName(u"VLRUNT"_s).AsFloat(), 0);
    }
}

// The quantity multiple, the total and the unit value from a typed total.
TEST_F(TelaLancamentoTest, ValuesAndTheQuantityMultiple)
{
    const struct {
        QString codmat, motivo;
        double multiplo;
        QString quantidade;
        QString qtdEsperada, totalEsperado;
        bool recusada;
    } casos[] = {
        {u"911"_s, u"3"_s, 0.5, u"1,5"_s, u"1.5"_s, u"15"_s, false},     // 1500 mod 500 = 0
        {u"912"_s, u"3"_s, 0.5, u"1,3"_s, {}, {}, true},                 // cleared
        {u"913"_s, u"3"_s, 0, u"1,37"_s, u"1.37"_s, u"13.7"_s, false},   // no multiple
        {u"914"_s, u"3"_s, 0.05, u"1,15"_s, u"1.15"_s, u"11.5"_s, false},   // inexact in binary, still a multiple
        {u"915"_s, u"5"_s, 0, u"3"_s, u"3"_s, u"30"_s, false},           // not editable: quantity x unit
    };
    for (const auto &c : casos) {
        Produto(c.codmat, c.multiplo);
        respostas.Clear();
        Inclui();
        Escolhe(u"TIPLAN"_s, c.motivo);
        Digita(u"REFERENCIA"_s, u"TST"_s + c.codmat);
        Digita(u"QTDDIG"_s, c.quantidade);
        EXPECT_EQ(F("QTDDIG"), c.qtdEsperada) << c.codmat.toStdString();
        EXPECT_EQ(F("VLRDIG"), c.totalEsperado) << c.codmat.toStdString();
        if (c.recusada) {
            EXPECT_EQ(respostas.Texts(),
                      QStringList{u"Deve ser digitada uma quantida múltipla de 0,5 para este item."_s});
        } else {
            EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
        }
    }
    // A reason that is not editable: the total cell cannot be typed in.
    DBGrid *g = Grade();
    const QModelIndex total = g->model()->index(g->CurrentLine(), g->ColumnIndex(u"VLRDIG"_s));
    EXPECT_FALSE(g->model()->flags(total) & Qt::ItemIsEditable);
    // An editable reason: a total of 10 for 4 units gives a unit value of 2.5.
    Escolhe(u"TIPLAN"_s, u"3"_s);
    EXPECT_TRUE(g->model()->flags(total) & Qt::ItemIsEditable);
    Digita(u"QTDDIG"_s, u"4"_s);
    Digita(u"VLRDIG"_s, u"10"_s);
    EXPECT_EQ(F("VLRUNT"), u"2.5"_s);
}

// The batch of a row: the number typed before a reason, an exit's unknown number, a user
// without 367, one batch found, two batches (the dialog), a deactivated batch, a packaging
// size, clearing the number, and registering a new batch then accepting or cancelling.
TEST_F(TelaLancamentoTest, TheBatchOfARow)
{
    Produto(u"921"_s, 0, u"T"_s);
    suite->Exec(u"INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot, lotati) VALUES"
                " ('001', '      9211', '001', '  921', 100, 100, '001', '   101', 'L1', 'T'),"
                " ('001', '      9212', '001', '  921', 100, 100, '001', '   101', 'L2', 'T'),"
                " ('001', '      9213', '001', '  921', 100, 100, '001', '   102', 'L2', 'T'),"
                " ('001', '      9214', '001', '  921', 100, 100, '001', '   101', 'L3', 'F')"_s);
    const QString fornecedor = Le(u"SELECT nomcli FROM tt_cli WHERE filcli = '001' AND codcli = '   101'"_s).value(0);
    auto linha = [&](const QString &motivo) {
        Inclui();
        if (!motivo.isEmpty())
            Escolhe(u"TIPLAN"_s, motivo);
        Digita(u"REFERENCIA"_s, u"TST921"_s);
        EXPECT_EQ(F("USALOT"), u"T"_s);
    };
    const struct {
        QString motivo, numero;
        QList<int> permissoes;
        QString mensagem, numlot, seqlot;
    } casos[] = {
        {{}, u"L9"_s, {170, 181, 367}, u"É necessário informar o motivo para preencher o número do lote."_s, {}, {}},
        {u"5"_s, u"L9"_s, {170, 181, 367}, u"Lote não cadastrado."_s, {}, {}},
        {u"3"_s, u"L9"_s, {170, 181},
         u"Lote não cadastrado. Usuário não possui permissão para cadastrar novos lotes.\r\n367 - Acessar manutenção de lotes."_s,
         {}, {}},
        {u"3"_s, u"L3"_s, {170, 181}, u"Lote não cadastrado. Usuário não possui permissão para cadastrar novos lotes.\r\n367 - Acessar manutenção de lotes."_s, {}, {}},   // deactivated
        {u"5"_s, u"L1"_s, {170, 181}, {}, u"L1"_s, u"      9211"_s},
    };
    for (const auto &c : casos) {
        PermissoesSessao = QBitArray(1000, false);
        for (int p : c.permissoes)
            PermissoesSessao.setBit(p - 1);
        linha(c.motivo);
        respostas.Clear();
        Digita(u"NUMLOT"_s, c.numero);
        EXPECT_EQ(respostas.Texts(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem})
            << c.numero.toStdString();
        EXPECT_EQ(F("NUMLOT"), c.numlot) << c.numero.toStdString();
        EXPECT_EQ(F("SEQLOT"), c.seqlot) << c.numero.toStdString();
        if (!c.seqlot.isEmpty()) {
            EXPECT_EQ(F("LOT_NOMFOR"), fornecedor);
        }
    }
    // Clearing the number empties the key and the supplier.
    Digita(u"NUMLOT"_s, QString());
    EXPECT_TRUE(F("FILLOT").isEmpty());
    EXPECT_TRUE(F("LOT_NOMFOR").isEmpty());
    // Two active batches of the number: the dialog without a number; another number chosen.
    respostas.Clear();
    escolhasLote = {u"L1"_s};
    Digita(u"NUMLOT"_s, u"L2"_s);
    EXPECT_EQ(dialogosLote, 1);
    EXPECT_EQ(filtrosLote, QStringList{QString()});
    EXPECT_EQ(respostas.Texts(), QStringList{u"Lote Selecionado difere do digitado inicialmente."_s});
    EXPECT_EQ(F("NUMLOT"), u"L1"_s);
    EXPECT_EQ(F("SEQLOT"), u"      9211"_s);

    // Registering a new batch: the dialog prepared by the screen, hidden then shown modally.
    Permissoes({170, 181, 367});
    linha(u"3"_s);
    QStringList dialogos;
    bool registra = true;
    SetModalRunner([&](QDialog &d) {
        if (auto *lotes = qobject_cast<TfrmLotes *>(&d)) {
            dialogos << lotes->windowTitle();
            if (registra)   // what the dialog's F12 saves
                suite->Exec(u"INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor,"
                            " numlot, lotati) VALUES ('001', '      9215', '001', '  921', 100, 100, '001', '   101',"
                            " 'NOVO-1', 'T')"_s);
            return int(registra ? QDialog::Accepted : QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    });
    respostas.Clear();
    respostas.Queue(6);
    Digita(u"NUMLOT"_s, u"NOVO-1"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Lote não cadastrado, Deseja Cadastrar este lote?"_s});
    EXPECT_EQ(dialogos, QStringList{u"Cadastro de Lotes"_s});
    EXPECT_EQ(F("NUMLOT"), u"NOVO-1"_s);
    EXPECT_EQ(F("FILLOT"), u"001"_s);
    EXPECT_EQ(F("SEQLOT"), u"      9215"_s);
    EXPECT_EQ(F("LOT_NOMFOR"), fornecedor);
    // Cancelled registration: nothing counted, the number cleared.
    registra = false;
    respostas.Queue(6);
    Digita(u"NUMLOT"_s, u"NOVO-2"_s);
    EXPECT_EQ(dialogos.size(), 2);
    EXPECT_TRUE(F("NUMLOT").isEmpty());
    EXPECT_TRUE(F("SEQLOT").isEmpty());
    SetModalRunner(nullptr);
}

// A batch registered on the size that holds the balance is found from a packaging size's row.
TEST_F(TelaLancamentoTest, ABatchOfTheBalanceSizeServesAPackagingSize)
{
    const QStringList tamanhos = Le(u"SELECT codtam FROM tt_gra WHERE codmat = '    5' ORDER BY codtam"_s);
    ASSERT_EQ(tamanhos, (QStringList{u"31"_s, u"32"_s}));
    if (Le(u"SELECT 1 FROM td_sub dsub JOIN tt_sub s ON s.codsub = dsub.codtab WHERE s.codite = 32"
           " AND dsub.codsal = 31"_s)
            .isEmpty())
        GTEST_SKIP() << "the demo's box size holds no balance size";
    suite->Exec(u"UPDATE tt_pro SET usalot = 'T' WHERE codmat = '    5';"
                "INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot, lotati)"
                " VALUES ('001', '      9501', '001', '    5', 100, 31, '001', '   103', 'M-1', 'T')"_s);
    Inclui();
    Escolhe(u"TIPLAN"_s, u"3"_s);
    Digita(u"REFERENCIA"_s, u"MEI500-CX12"_s);
    EXPECT_EQ(F("CODTAM"), u"32"_s);
    Digita(u"NUMLOT"_s, u"M-1"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(F("SEQLOT"), u"      9501"_s);
    EXPECT_EQ(tela->ContaLotes(u"M-1"_s, u"001"_s, u"    5"_s, 100, 32), 1);
    EXPECT_EQ(tela->ContaLotes(u"M-1"_s, u"001"_s, u"    5"_s, 100, 31), 1);
    suite->Exec(u"UPDATE tt_pro SET usalot = 'F' WHERE codmat = '    5'"_s);
}

// Splitting a row: 11, 0 and a text are refused; 1 replaces the row; 3 add up exactly.
TEST_F(TelaLancamentoTest, SplittingARow)
{
    Produto(u"931"_s);
    Linha(u"3"_s, u"TST931"_s, u"10"_s, u"DOC931"_s);
    Digita(u"VLRDIG"_s, u"100"_s);
    Digita(u"NUMEXT"_s, u"EXT-9"_s);
    QString digitar;
    SetModalRunner([&](QDialog &d) {
        if (d.objectName() != u"InputQuery"_s)
            return int(QDialog::Rejected);
        EXPECT_EQ(d.windowTitle(), u"Particionamento de itens"_s);
        auto *e = d.findChild<QLineEdit *>(u"edValor"_s);
        EXPECT_EQ(e->text(), u"1"_s);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, digitar);
        return int(QDialog::Accepted);
    });
    const auto particiona = [&](const QString &n) {
        digitar = n;
        respostas.Clear();
        QTest::mouseClick(W<QToolButton>("btParticionar"), Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    for (const auto &[n, texto] : {std::pair{u"11"_s, u"A quantidade de divisões deve estar entre 1 e 10"_s},
                                   std::pair{u"0"_s, u"A quantidade de divisões deve estar entre 1 e 10"_s},
                                   std::pair{u"dois"_s, u"Número inválido"_s}}) {
        particiona(n);
        EXPECT_EQ(respostas.Texts(), QStringList{texto}) << n.toStdString();
        EXPECT_EQ(L().RecordCount(), 1);
        EXPECT_EQ(F("QTDDIG"), u"10"_s);
        EXPECT_EQ(F("VLRDIG"), u"100"_s);
    }
    particiona(u"1"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_EQ(L().RecordCount(), 1);
    EXPECT_EQ(F("QTDDIG"), u"10"_s);
    EXPECT_EQ(F("NUMEXT"), u"EXT-9"_s);
    EXPECT_EQ(F("DESMAT"), u"PRODUTO TELA 931"_s);
    particiona(u"3"_s);
    ASSERT_EQ(L().RecordCount(), 3);
    double quantidade = 0, total = 0;
    QStringList linhas;
    for (L().First(); !L().Eof(); L().Next()) {
        quantidade += L().FieldByName(u"QTDDIG"_s).AsFloat();
        total += L().FieldByName(u"VLRDIG"_s).AsFloat();
        linhas << F("QTDDIG") + u'|' + F("VLRDIG") + u'|' + F("DOCUME") + u'|' + F("CODMUL") + u'|' + F("SINAL");
    }
    EXPECT_EQ(linhas, (QStringList{u"3.3333|33.33|DOC931|0|+"_s, u"3.3333|33.33|DOC931|0|+"_s,
                                   u"3.3334|33.34|DOC931|0|+"_s}));
    EXPECT_DOUBLE_EQ(quantidade, 10);
    EXPECT_DOUBLE_EQ(total, 100);
    // The rows post as typed: three entries adding up to the row that was split.
    respostas.Clear();
    F12();
    EXPECT_EQ(Le(u"SELECT sum(qtdmov)::float8, sum(vlrmov)::float8, count(*) FROM tt_lan WHERE docume = 'DOC931'"_s),
              QStringList{u"10|100|3"_s});
    SetModalRunner(nullptr);
}

// F12 with a transfer and an exit under "Salva e Imprime": the rows written as the posting
// writes them, the print read back with the signs and totals, without the mirrored row.
TEST_F(TelaLancamentoTest, SaveAndPrintATransferAndAnExit)
{
    Produto(u"941"_s);
    Linha(u"2"_s, u"TST941"_s, u"5"_s, u"DOC'941"_s, u"2"_s);
    Escolhe(u"USUORI"_s, u"GERENTE"_s);
    Linha(u"5"_s, u"TST941"_s, u"2"_s, u"DOC'941"_s);
    Grade()->setCurrentIndex(Grade()->model()->index(0, Grade()->ColumnIndex(u"TIPLAN"_s)));
    Grade()->horizontalScrollBar()->setValue(0);
    SalvaTela(tela.get(), u"lancamento_estoque"_s);
    const QString pdf = QDir(testpaths::PrintsDir()).filePath(u"lancamentos_estoque.pdf"_s);
    QDir().mkpath(testpaths::PrintsDir());
    QFile::remove(pdf);
    int impressoes = 0;
    SetModalRunner([&](QDialog &d) {
        if (auto *r = qobject_cast<TFRMRELATORIOS *>(&d)) {
            ++impressoes;
            report::WritePdf(r->Documento(), pdf);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    QAction *padrao = tela->MenuOk()->findChild<QAction *>(u"Padrao"_s);
    if (!padrao)
        for (QMenu *m : tela->MenuOk()->findChildren<QMenu *>())
            for (QAction *a : m->actions())
                if (a->objectName() == u"Padrao"_s)
                    padrao = a;
    ASSERT_NE(padrao, nullptr);
    padrao->trigger();
    SetModalRunner(nullptr);
    EXPECT_EQ(respostas.Texts(), QStringList{u"3 registro(s) incluso(s)"_s});
    EXPECT_EQ(Lancamentos(u"DOC'941"_s), (QStringList{u"0|-5|-50|2"_s, u"0|-2|-20|5"_s, u"2|5|50|2"_s}));
    EXPECT_EQ(Le(u"SELECT codori FROM tt_lan WHERE docume = 'DOC''941' AND codmul = 2"_s), QStringList{u"     2"_s});
    EXPECT_EQ(L().RecordCount(), 0);
    EXPECT_FALSE(W<QToolButton>("btOk")->isEnabled());
    EXPECT_TRUE(tela->Imprime());
    ASSERT_EQ(impressoes, 1);
    PrintedPdf lido(pdf);
    ASSERT_TRUE(lido.Valid());
    const QString texto = lido.Text();
    for (const QString &esperado :
         {u"Filial:"_s, u"Página:"_s, u"Motivo"_s, u"Vlr. Unit."_s, u"Res. Destino"_s,
          u"TRANSFERÊNCIA ENTRE SUB-ESTOQUES"_s, u"AVARIA"_s, u"TST941"_s, u"PRODUTO TELA 941"_s, u"-5"_s,
          u"-2"_s, u"-$50,00"_s, u"-$20,00"_s, u"Totais"_s, u"-7"_s, u"-$70,00"_s, u"ESTOQUE PRINCIPAL"_s,
          u"AVARIAS"_s, u"GERENTE"_s, u"Emitido em"_s, u"por"_s})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
    EXPECT_EQ(texto.count(u"DOC'941"_s), 2) << texto.toStdString();   // the mirrored row is absent
}

// A refused posting and a failed one keep every row; the database's error reaches the error
// form in Portuguese; the retry writes each row once. Another station taking the stock in
// between is met by the shortage question.
TEST_F(TelaLancamentoTest, ARefusedOrFailedPostingKeepsEveryRow)
{
    Produto(u"951"_s);
    Linha(u"5"_s, u"TST951"_s, u"6"_s, u"DOC-951"_s);
    Inclui();
    Escolhe(u"TIPLAN"_s, u"3"_s);
    Digita(u"REFERENCIA"_s, u"TST951"_s);
    Digita(u"QTDDIG"_s, u"1"_s);   // no document, no branch
    const auto foto = [&] {
        QStringList l;
        for (int i = 1; i <= L().RecordCount(); ++i) {
            L().SetRecNo(i);
            l << F("REFERENCIA") + u'|' + F("QTDDIG") + u'|' + F("DOCUME") + u'|' + F("VLRDIG");
        }
        return l;
    };
    respostas.Clear();
    F12();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Informar filial"_s});
    EXPECT_EQ(L().RecNo(), 2);
    EXPECT_EQ(Grade()->currentIndex().column(), Grade()->ColumnIndex(u"CODFIL"_s));
    Escolhe(u"CODFIL"_s, u"001"_s);
    Escolhe(u"CODMUL"_s, u"0"_s);
    Digita(u"DOCUME"_s, u"DOC-951"_s);
    const QStringList digitadas = foto();
    ASSERT_EQ(digitadas.size(), 2);

    // Another station takes 17 of the 20 units: the exit of 6 is short; No keeps the rows.
    suite->Exec(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan,"
                " docume) VALUES ('001', '001', '  951', 100, 100, 0, localtimestamp(0), -17, -170, 5, 'OUTRA')"_s);
    respostas.Clear();
    respostas.Queue(7);
    F12();
    ASSERT_EQ(respostas.Texts().size(), 1);
    EXPECT_TRUE(respostas.Texts().first().contains(u"Estoque insuficiente para o produto: TST951"_s));
    EXPECT_EQ(foto(), digitadas);
    EXPECT_TRUE(Lancamentos(u"DOC-951"_s).isEmpty());
    suite->Exec(u"DELETE FROM tt_lan WHERE docume = 'OUTRA' AND codmat = '  951'"_s);

    // The insert fails on the server: the error form shows it, nothing written, rows kept.
    suite->Exec(u"CREATE FUNCTION teste_falha_lan() RETURNS trigger LANGUAGE plpgsql AS "
                u"$$ BEGIN IF NEW.tiplan = 3 THEN RAISE EXCEPTION 'falha de teste' USING ERRCODE = 'P0001'; END IF;"
                u" RETURN NEW; END $$; "
                u"CREATE TRIGGER tg_teste_falha_lan BEFORE INSERT ON tt_lan FOR EACH ROW EXECUTE FUNCTION teste_falha_lan()"_s);
    TfrmMsgDBError formulario;
    formulario.FormCreate();
    QStringList mostrados;
    SetModalRunner([&](QDialog &d) {
        if (auto *f = qobject_cast<TfrmMsgDBError *>(&d))
            mostrados << f->TextoExibido();
        return int(QDialog::Accepted);
    });
    respostas.Clear();
    F12();
    suite->Exec(u"DROP TRIGGER tg_teste_falha_lan ON tt_lan; DROP FUNCTION teste_falha_lan()"_s);
    ASSERT_EQ(mostrados.size(), 1) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_TRUE(mostrados.first().startsWith(u"Erro ao gravar os lançamentos!"_s)) << mostrados.first().toStdString();
    EXPECT_EQ(foto(), digitadas);
    EXPECT_TRUE(Lancamentos(u"DOC-951"_s).isEmpty());
    EXPECT_TRUE(W<QToolButton>("btOk")->isEnabled());

    // The retry writes each row once.
    respostas.Clear();
    F12();
    SetModalRunner(nullptr);
    EXPECT_EQ(respostas.Texts(), QStringList{u"2 registro(s) incluso(s)"_s});
    EXPECT_EQ(Lancamentos(u"DOC-951"_s), (QStringList{u"0|-6|-60|5"_s, u"0|1|10|3"_s}));
}

// Closing and undoing with rows pending: Cancel keeps them, No drops them, Yes posts them.
TEST_F(TelaLancamentoTest, CloseAndUndoWithTheirThreeAnswers)
{
    Produto(u"961"_s);
    const struct {
        bool fecha;
        int resposta;
        int linhas;
        int gravadas;
        bool aberta;
    } casos[] = {
        {true, 2, 1, 0, true},    // Cancel: the screen stays with its row
        {true, 7, 0, 0, false},   // No: closed, nothing written
        {true, 6, 0, 1, false},   // Yes: posted, closed
        {false, 2, 1, 0, true},   // undo, Cancel
        {false, 7, 0, 0, true},   // undo, No: the rows are gone
        {false, 6, 0, 1, true},   // undo, Yes: posted
    };
    int n = 0;
    for (const auto &c : casos) {
        if (!tela->isVisible())
            Abre();
        const QString doc = u"DOC-961-%1"_s.arg(++n);
        Linha(u"3"_s, u"TST961"_s, u"1"_s, doc);
        respostas.Clear();
        respostas.Queue(c.resposta);
        if (c.fecha)
            tela->close();
        else
            QTest::mouseClick(W<QToolButton>("btDesfaz"), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_FALSE(respostas.Texts().isEmpty()) << n;
        EXPECT_EQ(respostas.Texts().first(), c.fecha ? u"Dados alterados. Salvar alterações antes de fechar?"_s
                                                     : u"Dados alterados. Salvar alterações?"_s);
        EXPECT_EQ(tela->isVisible(), c.aberta) << n;
        EXPECT_EQ(Lancamentos(doc).size(), c.gravadas) << n;
        if (c.aberta) {
            EXPECT_EQ(L().RecordCount(), c.linhas) << n;
        }
        if (c.aberta && c.linhas) {
            QTest::mouseClick(W<QToolButton>("btExclui"), Qt::LeftButton);
            EXPECT_EQ(L().RecordCount(), 0);
        }
    }
    // Yes with a row the posting refuses: the refusal is shown and the screen stays with the row.
    if (!tela->isVisible())
        Abre();
    Linha(u"3"_s, u"TST961"_s, u"1"_s, QString());
    respostas.Clear();
    respostas.Queue(6);
    tela->close();
    EXPECT_EQ(respostas.Texts(), (QStringList{u"Dados alterados. Salvar alterações antes de fechar?"_s,
                                              u"Informar documento"_s}));
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(L().RecordCount(), 1);
    EXPECT_EQ(F("REFERENCIA"), u"TST961"_s);
    QTest::mouseClick(W<QToolButton>("btExclui"), Qt::LeftButton);
    // Deleting with no row.
    respostas.Clear();
    QTest::mouseClick(W<QToolButton>("btExclui"), Qt::LeftButton);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não há nenhum registro a ser excluído!"_s});
}

// Each activation puts the server's date at 00:00:00 into the entry date.
TEST_F(TelaLancamentoTest, ReactivatingResetsTheDate)
{
    auto *data = W<QDateTimeEdit>("DataLcto");
    const QDate hoje = Le(u"SELECT to_char(localtimestamp, 'YYYY-MM-DD')"_s).value(0).isEmpty()
                           ? QDate::currentDate()
                           : QDate::fromString(Le(u"SELECT to_char(localtimestamp, 'YYYY-MM-DD')"_s).value(0),
                                               u"yyyy-MM-dd"_s);
    EXPECT_EQ(data->dateTime(), QDateTime(hoje, QTime(0, 0)));
    data->setDateTime(QDateTime(hoje.addDays(-1), QTime(9, 15)));
    QWidget outraJanela;
    outraJanela.show();
    QApplication::setActiveWindow(&outraJanela);
    QCoreApplication::processEvents();
    EXPECT_EQ(data->dateTime(), QDateTime(hoje.addDays(-1), QTime(9, 15)));
    QApplication::setActiveWindow(tela.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(data->dateTime(), QDateTime(hoje, QTime(0, 0)));
}

// The balance button: without a product it asks for one; with one the balance screen opens as
// the menu opens it, in the main window's work area, the row's item searched and its product
// data shown; already open, the next row's item replaces it in the same window.
TEST_F(TelaLancamentoTest, TheBalanceButtonShowsTheRowsItemInTheWorkArea)
{
    RegisterStockForms();
    LoginPendente = false;   // the session is already open: the main window asks for no login
    TfrmMenu *anterior = frmMenu;
    auto menu = std::make_unique<TfrmMenu>();
    frmMenu = menu.get();
    menu->DefineEncerramento([] {});
    menu->setWindowState(Qt::WindowNoState);
    menu->resize(1366, 768);
    menu->show();
    const auto volta = qScopeGuard([&] {
        for (QMdiSubWindow *sub : menu->AreaTrabalho()->subWindowList())
            delete sub;
        menu.reset();
        frmMenu = anterior;
    });
    Inclui();
    QTest::mouseClick(W<QToolButton>("btSaldo"), Qt::LeftButton);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Primeiro selecione um produto "_s});
    Digita(u"REFERENCIA"_s, u"CAM100-PT-M"_s);
    respostas.Clear();
    QTest::mouseClick(W<QToolButton>("btSaldo"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_NE(frmSalEst, nullptr);
    auto *janela = qobject_cast<QMdiSubWindow *>(frmSalEst->parentWidget());
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->mdiArea(), menu->AreaTrabalho());
    EXPECT_TRUE(frmSalEst->isVisible());
    EXPECT_EQ(frmSalEst->ComboDlgProduto()->text(), u"CAM100-PT-M"_s);
    EXPECT_EQ(frmSalEst->findChild<QLineEdit *>(u"edDesmat"_s)->text(), u"CAMISETA BÁSICA"_s);
    EXPECT_EQ(frmSalEst->findChild<QLineEdit *>(u"edItediv"_s)->text(), u"PRETO"_s);
    Query &saldo = *frmSalEst->Dados().qrDin_Saldo;
    ASSERT_TRUE(saldo.Active() && !saldo.IsEmpty());
    EXPECT_EQ(saldo.FieldByName(u"REFPRO"_s).AsString(), u"CAM100-PT-M"_s);
    SalvaTela(menu.get(), u"lancamento_estoque_saldo"_s);

    // The next row's item, the screen already open: the same window shows it.
    Inclui();
    Digita(u"REFERENCIA"_s, u"BON300"_s);
    QTest::mouseClick(W<QToolButton>("btSaldo"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(menu->AreaTrabalho()->subWindowList().size(), 1);
    EXPECT_EQ(frmSalEst->ComboDlgProduto()->text(), u"BON300"_s);
    EXPECT_EQ(frmSalEst->findChild<QLineEdit *>(u"edDesmat"_s)->text(), u"BONÉ"_s);
    EXPECT_EQ(frmSalEst->Dados().qrDin_Saldo->FieldByName(u"REFPRO"_s).AsString(), u"BON300"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
}

// A family kept in units sold by the unit and by the box of 12: the rows of one posting are
// checked together on the units' balance, each box as 12 units. With 30 units, 2 boxes and 10
// units out (34) are short and asked about; 2 boxes and 6 units leave the units at 0.
TEST_F(TelaLancamentoTest, BoxesAndUnitsOfOneFamilyAreCheckedTogetherInUnits)
{
    AjustaUnidadesMeia(*suite, outra, 30);
    ASSERT_DOUBLE_EQ(UnidadesMeia(outra), 30);

    Linha(u"5"_s, u"MEI500-CX12"_s, u"2"_s, u"DOC-MEI"_s);
    Linha(u"5"_s, u"MEI500-UN"_s, u"10"_s, u"DOC-MEI"_s);
    respostas.Clear();
    respostas.Queue(mb::IDNO);
    F12();
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Os erros abaixo podem ser gravados mediante permissão \r\n412 - \"Autoriza lançamento avulso "
                          "sem estoque\".\r\nDeseja gravar lançamentos com estas inconsistências?\r\n"
                          "- Estoque insuficiente para o produto: MEI500-UN - MEIA ESPORTIVA CANO CURTO (Disponível: 30 / "
                          "Informado: 34)\r\n"_s});
    EXPECT_TRUE(Lancamentos(u"DOC-MEI"_s).isEmpty());
    EXPECT_EQ(L().RecordCount(), 2);

    // 2 boxes and 6 units: exactly the 30 units, written without a question.
    L().SetRecNo(2);
    Digita(u"QTDDIG"_s, u"6"_s);
    respostas.Clear();
    F12();
    EXPECT_EQ(respostas.Texts(), QStringList{u"2 registro(s) incluso(s)"_s});
    EXPECT_EQ(Le(u"SELECT codtam, qtdmov::float8 FROM tt_lan WHERE docume = 'DOC-MEI' ORDER BY sequen"_s),
              (QStringList{u"32|-2"_s, u"31|-6"_s}));
    EXPECT_DOUBLE_EQ(UnidadesMeia(outra), 0);
}

// Rows from an issued sale (F4) under an editable reason take the product's values; a
// complementary purchase invoice is refused; a normal one is imported.
TEST_F(TelaLancamentoTest, RowsFromASaleOrAPurchase)
{
    Produto(u"971"_s);
    Produto(u"972"_s);
    suite->Exec(u"INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, flgest) VALUES"
                " ('001', '      9701', NULL, '1 ', '  9701', 3, 'Q');"
                "INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov) VALUES"
                " ('001', '      9701', 1, '001', '  971', 100, 100, 2, 99.90),"
                " ('001', '      9701', 2, '001', '  972', 100, 100, 3, 15.00);"
                "INSERT INTO tt_com (codfil, sequen, filfor, codfor, codser, subser, numnot, finnfe) VALUES"
                " ('001', '      9702', '001', '   101', '1', NULL, '     9702', '1'),"
                " ('001', '      9703', '001', '   101', '1', NULL, '     9703', '2');"
                "INSERT INTO tt_ico (codfil, sequen, numite, filmat, codmat, codcor, codtam, qtdmov, vlrmov) VALUES"
                " ('001', '      9702', 1, '001', '  971', 100, 100, 4, 38.00),"
                " ('001', '      9703', 1, '001', '  972', 100, 100, 1, 1.00)"_s);
    LocalizadoresPrograma().AbreLocalizaNF = [](QString &f, QString &s, QString &e, QString &n, int &c) {
        f = u"001"_s, s = u"1 "_s, e = QString(), n = u"  9701"_s, c = 3;
        return true;
    };
    Padrao("cbFilDef", u"001"_s);
    Padrao("cbMotDef", u"3"_s);   // editable, priced by the managerial average cost
    QTest::keyClick(Grade(), Qt::Key_F4);
    QCoreApplication::processEvents();
    ASSERT_EQ(L().RecordCount(), 2) << respostas.Texts().join(u" | "_s).toStdString();
    QStringList linhas;
    for (L().First(); !L().Eof(); L().Next())
        linhas << F("REFERENCIA") + u'|' + F("QTDDIG") + u'|' + F("VLRUNT") + u'|' + F("VLRDIG") + u'|' + F("SINAL");
    const QString custo = L().FieldByName(u"VLRUNT"_s).AsString();
    EXPECT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas.at(0).startsWith(u"TST971|2|"_s)) << linhas.join(u" / "_s).toStdString();
    for (const QString &l : linhas)
        EXPECT_FALSE(l.contains(u"99.9"_s) || l.contains(u"|15|"_s)) << l.toStdString();   // not the sale's values
    // each total is the quantity times the product's unit value
    for (L().First(); !L().Eof(); L().Next())
        EXPECT_DOUBLE_EQ(L().FieldByName(u"VLRDIG"_s).AsFloat(),
                         L().FieldByName(u"QTDDIG"_s).AsFloat() * L().FieldByName(u"VLRUNT"_s).AsFloat());
    (void)custo;

    // Purchases: the complementary invoice is refused, the normal one imported.
    tela->LocalizaCompra = [&](QString &codfil, QString &sequen) {
        codfil = u"001"_s;
        sequen = compra;
        return true;
    };
    tela->ObtemDocumentoCompra = [](const QString &codfil, const QString &sequen, QString &filfor, QString &codfor,
                                    QString &codser, QString &subser, QString &numnot) {
        filfor = u"001"_s, codfor = u"   101"_s, codser = u"1 "_s, subser = QString();
        numnot = u"     "_s + sequen.trimmed();
        (void)codfil;
        return true;
    };
    compra = u"      9703"_s;
    respostas.Clear();
    QTest::keyClick(Grade(), Qt::Key_F5);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não é possível fazer lançamentos com base em Nota Complementar."_s});
    EXPECT_EQ(L().RecordCount(), 2);
    compra = u"      9702"_s;
    respostas.Clear();
    QTest::keyClick(Grade(), Qt::Key_F5);
    ASSERT_EQ(L().RecordCount(), 3);
    L().Last();
    EXPECT_EQ(F("REFERENCIA"), u"TST971"_s);
    EXPECT_EQ(F("QTDDIG"), u"4"_s);
    EXPECT_EQ(F("CODFIL"), u"001"_s);
}

// A print that fails after the rows were written says so and still ends the posting: the rows
// leave the screen, so nothing can be written twice.
TEST_F(TelaLancamentoTest, APrintThatFailsAfterTheWriteLeavesNothingToWriteAgain)
{
    Produto(u"981"_s);
    Linha(u"3"_s, u"TST981"_s, u"1"_s, u"DOC-981"_s);
    const QString pasta = QDir::temp().filePath(u"lancamento_layout"_s);
    QDir().mkpath(pasta);
    const QString layout = QDir(pasta).filePath(u"QUEBRADO.RTM"_s);
    QFile f(layout);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto nao e um modelo {{{");
    f.close();
    respostas.Clear();
    tela->LayoutClick(layout);
    ASSERT_EQ(respostas.Texts().size(), 2) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(respostas.Texts().at(0), u"1 registro(s) incluso(s)"_s);
    EXPECT_TRUE(respostas.Texts().at(1).startsWith(u"Erro ao imprimir os lançamentos:"_s));
    EXPECT_EQ(L().RecordCount(), 0);
    EXPECT_FALSE(W<QToolButton>("btOk")->isEnabled());
    F12();
    EXPECT_EQ(Lancamentos(u"DOC-981"_s), QStringList{u"0|1|10|3"_s});
}

// The menu's opener and the start-up find the screen and its print by their names.
TEST_F(TelaLancamentoTest, TheScreenAndItsPrintAreRegistered)
{
    RegisterStockForms();
    std::unique_ptr<QWidget> aberta(CriaFormulario(u"frmLcto"_s));
    ASSERT_NE(qobject_cast<TFrmLcto *>(aberta.get()), nullptr);
    EXPECT_EQ(aberta->objectName(), u"FrmLcto"_s);
    aberta.reset();
    ASSERT_TRUE(ObjetoRegistrado(u"frmImpLan"_s));
    std::unique_ptr<QObject> impressao(CriaObjeto(u"frmImpLan"_s));
    auto *rel = qobject_cast<TfrmImpLan *>(impressao.get());
    ASSERT_NE(rel, nullptr);
    EXPECT_NE(rel->Relatorio(u"rpLanEst"_s), nullptr);
    EXPECT_NE(rel->Designer(u"dsLanEst"_s), nullptr);
}
