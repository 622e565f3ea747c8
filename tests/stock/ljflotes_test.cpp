// The batch registration dialog worked as a user works it, offscreen against the real server:
// opened from the stock entry screen for an unknown number (the supplier chosen in the lookup,
// the choice insisted on), the keys typed in the key bar with the questions and refusals of
// loading (incomplete key, unknown reference, item without batches, the other branch's batch,
// the packaging size), the data typed and saved with F12, the number change, the pending
// errors, the percentage rule, deactivation, Esc, and the change log shown as text.
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "foundation/ljufnger_texto.h"
#include "lookups/ljdlclot.h"
#include "lookups/ljflclot.h"
#include "lookups/ljlocalizadores.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"
#include "stock/ljdlote.h"
#include "stock/ljflotes.h"
#include "support/answerer_script.h"
#include "support/arquivos.h"
#include "support/screenshot.h"
#include "support/teclado_x.h"
#include "support/testdb.h"
#include "support/linhas_sql.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <deque>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
DatabaseSuite *suite = nullptr;
}

class TelaLoteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = new DatabaseSuite(u"tela_lote"_s);
        for (const char *arquivo : {"db/demo/070_loja_demo.sql", "db/demo/120_usuarios_filiais.sql"})
            suite->Exec(LeArquivoProjeto(QString::fromLatin1(arquivo)));
        // One inactive sub-stock, which a new batch gets no balance row in; two suppliers.
        suite->Exec(u"UPDATE td_mul SET mulati = 'F' WHERE codtab = 2;"
                    "INSERT INTO tt_rel (filpar, codpar, tippar) VALUES ('001', '   101', 'F'), ('001', '   102', 'F')"
                    " ON CONFLICT DO NOTHING"_s);
    }
    static void TearDownTestSuite()
    {
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        InicializaSessao();
        antes = LocalizadoresPrograma();
        // The supplier lookup: a key that exists is a direct hit; otherwise the dialog, where
        // the user picks the next supplier of the script (an empty pick cancels).
        LocalizadoresPrograma().LocalizaFornecedor = [this](QString &filcli, QString &codcli) {
            if (!filcli.isEmpty() && !codcli.isEmpty() && !Le(u"SELECT 1 FROM tv_for WHERE filcli = '%1' AND codcli = '%2'"_s
                                                                   .arg(filcli, codcli))
                                                                .isEmpty())
                return true;
            ++dialogosFornecedor;
            const QString escolha = escolhas.empty() ? QString() : escolhas.front();
            if (!escolhas.empty())
                escolhas.pop_front();
            if (escolha.isEmpty())
                return false;
            filcli = escolha.left(3);
            codcli = escolha.mid(3);
            return true;
        };
        // The grade lookup: a stored reference is a direct hit; nothing is picked otherwise.
        LocalizadoresPrograma().LocalizaGrade = [this](QString &ref, bool) {
            return !Le(u"SELECT 1 FROM tt_gra WHERE refpro = '%1'"_s.arg(ref)).isEmpty();
        };
        dm = std::make_unique<TdmLote>(suite->Db());
    }
    void TearDown() override
    {
        tela.reset();
        dm.reset();
        LocalizadoresPrograma() = antes;
    }

    // A product of one grade item kept by batch (or not), with balance rows in branches 001
    // and 002, sub-stocks 0, 1 and the inactive 2; 3 units in 001/0.
    static void Produto(const QString &codmat, const QString &usalot = u"T"_s)
    {
        const QString c = codmat.rightJustified(5);
        suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad, usalot)"
                    " VALUES ('001', '%1', 'PRODUTO LOTE %2', 'TESTE', 'LOT%2', 2, '0', 'UN', '%3');"
                    "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES ('001', '%1', 100, 100, 'LOT%2');"
                    "SELECT trava_saldo(f, '001', '%1', 100, 100, m) FROM (VALUES ('001'), ('002')) a(f),"
                    " (VALUES (0), (1), (2)) b(m);"
                    "INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan,"
                    " docume) VALUES ('001', '001', '%1', 100, 100, 0, localtimestamp(0), 3, 30, 3, 'INICIAL')"_s
                        .arg(c, codmat, usalot));
    }
    // A product sold by the unit (size 31, which holds the balance) and by the box of 12
    // (size 32, a packaging size): references EMB<n>UN and EMB<n>CX.
    static void ProdutoEmbalagem(const QString &codmat)
    {
        const QString c = codmat.rightJustified(5);
        suite->Exec(u"INSERT INTO tt_pro (filmat, codmat, desmat, espmat, refbas, codgra, tippro, unidad, usalot)"
                    " VALUES ('001', '%1', 'PRODUTO EMBALAGEM', 'TESTE', 'EMB%2', 3, '0', 'UN', 'T');"
                    "INSERT INTO tt_gra (filmat, codmat, codcor, codtam, refpro) VALUES"
                    " ('001', '%1', 100, 31, 'EMB%2UN'), ('001', '%1', 100, 32, 'EMB%2CX');"
                    "SELECT trava_saldo('001', '001', '%1', 100, 31, 0)"_s
                        .arg(c, codmat));
    }
    // A stored batch of supplier 101.
    static void LoteGravado(const QString &codmat, const QString &seq, const QString &numlot,
                            const QString &codfil = u"001"_s, int codtam = 100)
    {
        suite->Exec(u"INSERT INTO tt_lot (codfil, sequen, filmat, codmat, codcor, codtam, filfor, codfor, numlot, tonali)"
                    " VALUES ('%4', '%1', '001', '%2', 100, %5, '001', '   101', '%3', 'CLARA');"
                    "INSERT INTO tt_slt (codfil, codmul, fillot, seqlot, qtdest) VALUES ('%4', 0, '%4', '%1', 0)"_s
                        .arg(seq, codmat.rightJustified(5), numlot, codfil)
                        .arg(codtam));
    }
    QStringList Le(const QString &sql) { return LinhasSql(suite->Geral(), sql); }
    template <class T>
    T *W(const char *nome)
    {
        T *w = tela->findChild<T *>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    // The dialog as the stock entry screen opens it for an unknown number of the item.
    void AbreDaEntrada(const QString &numlot, const QString &codmat, int codtam = 100)
    {
        tela = std::make_unique<TfrmLotes>(dm.get());
        QWidget entrada;
        entrada.setObjectName(u"FrmLcto"_s);
        tela->PreparaCadastro(&entrada, u"001"_s, QString(), QString(), numlot, u"001"_s, codmat.rightJustified(5), 100,
                              codtam);
        Mostra();
    }
    // The dialog opened on its own: the supplier lookup cancelled, the key bar to type in.
    void AbreSozinho()
    {
        tela = std::make_unique<TfrmLotes>(dm.get());
        tela->PreparaCadastro(nullptr, u"001"_s, QString(), QString(), QString(), QString(), QString(), 0, 0);
        Mostra();
    }
    void Mostra()
    {
        tela->resize(1000, 620);
        tela->show();
        tela->activateWindow();
        QApplication::setActiveWindow(tela.get());
    }
    // Typed into a field, then Tab leaves it.
    void Digita(const char *nome, const QString &texto)
    {
        QWidget *w = W<QWidget>(nome);
        w->setFocus();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->selectAll();
        QTest::keyClicks(w, texto);
        QTest::keyClick(w, Qt::Key_Tab);
    }
    // The key bar typed as a user does: supplier code, reference, number (leaving the number loads).
    void DigitaChave(const QString &codfor, const QString &ref, const QString &numlot, const QString &filial = u"001"_s)
    {
        DefineValorComboDominio(W<QComboBox>("EditFilialFor"), u"001"_s);
        DefineValorComboDominio(W<QComboBox>("EditFilial"), filial);
        Digita("DBCODFOR", codfor);
        Digita("cdRefPro", ref);
        Digita("EditLote", numlot);
    }
    QStringList Saldos()
    {
        DBGrid *g = W<DBGrid>("GridSaldo");
        QStringList linhas;
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            QStringList v;
            for (int c = 0; c < g->model()->columnCount(); ++c)
                v << g->CellText(r, c).trimmed();
            linhas << v.join(u'|');
        }
        return linhas;
    }

    Localizadores antes;
    std::deque<QString> escolhas;
    int dialogosFornecedor = 0;
    ScriptedAnswerer respostas;
    std::unique_ptr<TdmLote> dm;
    std::unique_ptr<TfrmLotes> tela;
};

TEST_F(TelaLoteTest, ANewBatchFromTheEntryScreenIsTypedAndSavedWithF12)
{
    Produto(u"960"_s);
    escolhas = {u"001   101"_s};
    AbreDaEntrada(u"L-960"_s, u"960"_s);
    EXPECT_EQ(dialogosFornecedor, 1);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    // The key bar shows what was handed and chosen, and is closed while the batch is edited.
    EXPECT_EQ(tela->windowTitle(), u"Cadastro de Lotes"_s);
    EXPECT_EQ(W<QLineEdit>("DBCODFOR")->text(), u"101"_s);
    EXPECT_EQ(W<QLineEdit>("DBNOMCLI")->text(), u"CONFECÇÕES ARAPUÃ LTDA"_s);
    EXPECT_EQ(W<QLineEdit>("cdRefPro")->text(), u"LOT960"_s);
    EXPECT_EQ(W<QLineEdit>("DBDESMAT")->text(), u"PRODUTO LOTE 960"_s);
    EXPECT_EQ(W<QLineEdit>("EditLote")->text(), u"L-960"_s);
    EXPECT_TRUE(tela->Editando());
    EXPECT_FALSE(W<QWidget>("EditLote")->isEnabled());
    EXPECT_FALSE(W<QWidget>("btBusca")->isEnabled());
    EXPECT_FALSE(W<QWidget>("NUMLOT")->isEnabled());   // the number stays the one typed in the entry
    EXPECT_FALSE(W<QWidget>("btDesativa")->isEnabled());   // nothing to deactivate yet
    EXPECT_EQ(W<QLineEdit>("NUMLOT")->text(), u"L-960"_s);
    // One zero row per active branch and sub-stock; "Sem Lote~Definido" the balance without batch.
    EXPECT_EQ(Saldos(), (QStringList{u"001|ESTOQUE PRINCIPAL|0,0000|0,0000|0,0000|3,0000|3,0000"_s,
                                     u"001|MOSTRUÁRIO|0,0000|0,0000|0,0000|0,0000|0,0000"_s,
                                     u"002|ESTOQUE PRINCIPAL|0,0000|0,0000|0,0000|0,0000|0,0000"_s,
                                     u"002|MOSTRUÁRIO|0,0000|0,0000|0,0000|0,0000|0,0000"_s}))
        << Saldos().join(u" / "_s).toStdString();

    // Shade, size, a percentage with a decimal comma; Enter moves on.
    EXPECT_TRUE(W<QWidget>("DATVAL")->hasFocus());
    Digita("TONALI", u"ESCURA"_s);
    W<QWidget>("TAMANH")->setFocus();
    QTest::keyClicks(W<QWidget>("TAMANH"), u"GRANDE"_s);
    QTest::keyClick(W<QWidget>("TAMANH"), Qt::Key_Return);
    EXPECT_FALSE(W<QWidget>("TAMANH")->hasFocus());
    Digita("PERABA", u"12,5"_s);
    SalvaTela(tela.get(), u"cadastro_lotes"_s);
    const QStringList lancamentos = Le(u"SELECT count(*) FROM tt_lan"_s);
    QTest::keyClick(W<QWidget>("TONALI"), Qt::Key_F12);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_EQ(tela->result(), int(QDialog::Accepted));
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(Le(u"SELECT codfil, numlot, tonali, tamanh, peraba::text, flgpon, lotati, filfor, codfor FROM tt_lot"
                 " WHERE codmat = '  960'"_s),
              QStringList{u"001|L-960|ESCURA|GRANDE|12.50|F|T|001|   101"_s});
    EXPECT_EQ(Le(u"SELECT slt.codfil || '/' || slt.codmul, slt.qtdest::float8, slt.reserv::float8 FROM tt_slt slt"
                 " JOIN tt_lot lot ON lot.codfil = slt.fillot AND lot.sequen = slt.seqlot"
                 " WHERE lot.codmat = '  960' ORDER BY 1"_s),
              (QStringList{u"001/0|0|0"_s, u"001/1|0|0"_s, u"002/0|0|0"_s, u"002/1|0|0"_s}));
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_lan"_s), lancamentos);   // no stock entry
}

TEST_F(TelaLoteTest, TheEntryScreenInsistsOnASupplier)
{
    Produto(u"961"_s);
    // Cancelled, "Deseja Continuar?" Yes: the lookup again, where the supplier is chosen.
    escolhas = {QString(), u"001   102"_s};
    respostas.Queue(mb::IDYES);
    AbreDaEntrada(u"L-961"_s, u"961"_s);
    const QString pergunta = u"É necessário selecionar o Fornecedor para continuar. Deseja Continuar?"_s;
    EXPECT_EQ(respostas.Texts(), QStringList{pergunta});
    EXPECT_EQ(dialogosFornecedor, 2);
    EXPECT_EQ(W<QLineEdit>("DBNOMCLI")->text(), u"TÊXTIL SERRA AZUL S.A."_s);
    EXPECT_TRUE(tela->Editando());
    EXPECT_EQ(dm->Lote().FieldByName(u"CODFOR"_s).AsString(), u"   102"_s);

    // Cancelled, then No: the dialog stays on its key bar, nothing loaded.
    tela.reset();
    respostas.Clear();
    dialogosFornecedor = 0;
    escolhas = {QString()};
    respostas.Queue(mb::IDNO);
    AbreDaEntrada(u"L-961"_s, u"961"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{pergunta});
    EXPECT_EQ(dialogosFornecedor, 1);
    EXPECT_FALSE(tela->Editando());
    EXPECT_TRUE(W<QWidget>("DBCODFOR")->isEnabled());
    EXPECT_TRUE(W<QLineEdit>("DBCODFOR")->text().isEmpty());
    EXPECT_FALSE(W<QWidget>("btOK")->isEnabled());
    // Esc closes it; nothing was written.
    QTest::keyClick(W<QWidget>("DBCODFOR"), Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_lot WHERE codmat = '  961'"_s), QStringList{u"0"_s});
}

TEST_F(TelaLoteTest, LoadingTheTypedKeyRefusesAndAsks)
{
    Produto(u"962"_s);
    Produto(u"963"_s, u"F"_s);
    LoteGravado(u"962"_s, u"9620"_s, u"OUTRA"_s, u"002"_s);
    ProdutoEmbalagem(u"964"_s);
    ProdutoEmbalagem(u"965"_s);
    LoteGravado(u"965"_s, u"9650"_s, u"L-965"_s, u"001"_s, 31);
    const QString semLote = u"Produto informado não está configurado para usar lote.\r\nPara configurar acesse:\r\n"
                            "Principal >>> Produtos >>> Cadastro >>> Guia Produto >> Aba Complementos >> Campo "
                            "\"Usa lote?\"."_s;
    const QString outraFilial = u"Lote já cadastrado em outra filial. Deseja abri-lo?"_s;
    const QString embalagemNovo = u"Não é permitido inserir lotes em itens de grade configurados como embalagem.\r\n"
                                  "Será utilizada a referência de grade que controla o saldo de estoque.\r\nRef: EMB964UN"_s;
    const QString embalagemExiste = u"Não é permitido inserir lotes em itens de grade configurados como embalagem.\r\n"
                                    "Deseja carregar o lote da referência de grade que controla o saldo de estoque?"_s;
    struct Caso {
        const char *descricao;
        QString codfor, ref, numlot;
        int resposta;            // to the question, when one comes
        QStringList textos;      // what the user reads
        bool carregado;          // editing afterwards
        QString refFinal;        // the reference shown afterwards
        QString filialFinal;     // the branch shown afterwards
        QString tonali;          // the batch's shade when loaded
    };
    const Caso casos[] = {
        {"a blank key field", u"101"_s, u"LOT962"_s, QString(), 0, {u"Dados incompletos."_s}, false, u"LOT962"_s,
         u"001"_s, {}},
        {"an unknown reference", u"101"_s, u"NADA"_s, u"X"_s, 0, {u"Referência de Grade inexistente."_s}, false,
         u"NADA"_s, u"001"_s, {}},
        {"an item not kept by batch", u"101"_s, u"LOT963"_s, u"X"_s, 0, {semLote}, false, u"LOT963"_s, u"001"_s, {}},
        {"the other branch's batch, not opened", u"101"_s, u"LOT962"_s, u"OUTRA"_s, mb::IDNO, {outraFilial}, false,
         u"LOT962"_s, u"001"_s, {}},
        {"the other branch's batch, opened in its branch", u"101"_s, u"LOT962"_s, u"OUTRA"_s, mb::IDYES, {outraFilial},
         true, u"LOT962"_s, u"002"_s, u"CLARA"_s},
        {"a packaging size: a new batch goes to the size holding the balance", u"101"_s, u"EMB964CX"_s, u"L-964"_s, 0,
         {embalagemNovo}, true, u"EMB964UN"_s, u"001"_s, QString()},
        {"a packaging size whose balance size has the batch, not loaded", u"101"_s, u"EMB965CX"_s, u"L-965"_s,
         mb::IDNO, {embalagemExiste}, false, u"EMB965CX"_s, u"001"_s, {}},
        {"a packaging size whose balance size has the batch, loaded", u"101"_s, u"EMB965CX"_s, u"L-965"_s, mb::IDYES,
         {embalagemExiste}, true, u"EMB965UN"_s, u"001"_s, u"CLARA"_s},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.descricao);
        tela.reset();
        respostas.Clear();
        AbreSozinho();
        respostas.Clear();
        if (c.resposta)
            respostas.Queue(c.resposta);
        DigitaChave(c.codfor, c.ref, c.numlot);
        EXPECT_EQ(respostas.Texts(), c.textos);
        EXPECT_EQ(tela->Editando(), c.carregado);
        EXPECT_EQ(W<QLineEdit>("cdRefPro")->text(), c.refFinal);
        EXPECT_EQ(ValorComboDominio(W<QComboBox>("EditFilial")), c.filialFinal);
        if (c.carregado) {
            EXPECT_EQ(W<QLineEdit>("TONALI")->text(), c.tonali);
            EXPECT_TRUE(W<QWidget>("NUMLOT")->isEnabled());
        } else {
            EXPECT_TRUE(W<QWidget>("EditLote")->isEnabled());
        }
    }
    // The packaging batch saved: on the unit size, never on the box.
    tela.reset();
    respostas.Clear();
    AbreSozinho();
    respostas.Clear();
    DigitaChave(u"101"_s, u"EMB964CX"_s, u"L-964"_s);
    QTest::keyClick(W<QWidget>("DATVAL"), Qt::Key_F12);
    EXPECT_EQ(Le(u"SELECT codtam, numlot FROM tt_lot WHERE codmat = '  964'"_s), QStringList{u"31|L-964"_s});
    EXPECT_EQ(Le(u"SELECT count(*) FROM tt_lot WHERE codmat = '  962'"_s), QStringList{u"1"_s});
}

TEST_F(TelaLoteTest, SavingAChangedBatchChecksTheNumberAndThePercentage)
{
    Produto(u"966"_s);
    LoteGravado(u"966"_s, u"9660"_s, u"L-1"_s);
    LoteGravado(u"966"_s, u"9661"_s, u"L-2"_s);
    AbreSozinho();
    respostas.Clear();
    DigitaChave(u"101"_s, u"LOT966"_s, u"L-1"_s);
    ASSERT_TRUE(tela->Editando());
    EXPECT_TRUE(W<QWidget>("btDesativa")->isEnabled());
    EXPECT_EQ(W<QPushButton>("btDesativa")->text(), u"D&esativa"_s);

    // Number blanked and a percentage of 101 typed, F12 at once: the change confirmed, both
    // errors in one box, the number (the first) focused.
    W<QLineEdit>("NUMLOT")->setFocus();
    W<QLineEdit>("NUMLOT")->selectAll();
    QTest::keyClick(W<QWidget>("NUMLOT"), Qt::Key_Delete);
    W<QWidget>("PERABA")->setFocus();
    QTest::keyClicks(W<QWidget>("PERABA"), u"101"_s);
    respostas.Queue(mb::IDYES);
    QTest::keyClick(W<QWidget>("PERABA"), Qt::Key_F12);
    EXPECT_EQ(respostas.Texts(),
              (QStringList{u"Número do lote foi alterado. Deseja realmente alterar essa informação?"_s,
                           u"Preencha o campo Número do lote.\r\nPreencha o campo \"Percentual de Abatimento\" com um "
                           "valor entre 0 e 100, com até duas casas decimais."_s}));
    EXPECT_EQ(respostas.Shown().first().caption, u"Alteração de lote"_s);
    EXPECT_TRUE(W<QWidget>("NUMLOT")->hasFocus());
    EXPECT_TRUE(tela->isVisible());

    // Leaving a percentage out of the rule is refused; the field keeps the focus.
    respostas.Clear();
    W<QWidget>("PERABA")->setFocus();
    QTest::keyClick(W<QWidget>("PERABA"), Qt::Key_Tab);
    EXPECT_EQ(respostas.Texts(), QStringList{u"O \"Percentual de Abatimento\" deve ter um valor entre 0 e 100 com até "
                                             "duas casas decimais."_s});
    EXPECT_TRUE(W<QWidget>("PERABA")->hasFocus());
    // a third decimal typed reaches the same refusal (the digit limiter stops no decimal), by Tab
    // and by Enter, once each
    for (const Qt::Key sai : {Qt::Key_Tab, Qt::Key_Return}) {
        respostas.Clear();
        W<QLineEdit>("PERABA")->selectAll();
        QTest::keyClick(W<QWidget>("PERABA"), Qt::Key_Delete);
        QTest::keyClicks(W<QWidget>("PERABA"), u"12,345"_s);
        EXPECT_EQ(W<QLineEdit>("PERABA")->text(), u"12,345"_s);
        QTest::keyClick(W<QWidget>("PERABA"), sai);
        EXPECT_EQ(respostas.Texts(), QStringList{u"O \"Percentual de Abatimento\" deve ter um valor entre 0 e 100 com "
                                                 "até duas casas decimais."_s});
        EXPECT_TRUE(W<QWidget>("PERABA")->hasFocus());
    }
    respostas.Clear();
    W<QLineEdit>("PERABA")->selectAll();
    QTest::keyClick(W<QWidget>("PERABA"), Qt::Key_Delete);
    QTest::keyClicks(W<QWidget>("PERABA"), u"12,34"_s);
    QTest::keyClick(W<QWidget>("PERABA"), Qt::Key_Return);
    EXPECT_FALSE(W<QWidget>("PERABA")->hasFocus());
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();

    // A number the supplier already uses for the item is refused, the typed one kept.
    respostas.Clear();
    Digita("NUMLOT", u"L-2"_s);
    respostas.Queue(mb::IDYES);
    QTest::keyClick(W<QWidget>("NUMLOT"), Qt::Key_F12);
    EXPECT_EQ(respostas.Texts().value(1), u"Número de lote já cadastrado."_s);
    EXPECT_EQ(W<QLineEdit>("NUMLOT")->text(), u"L-2"_s);
    EXPECT_TRUE(tela->isVisible());

    // Not confirmed: the number goes back; F6 deactivates; F12 writes it all.
    respostas.Clear();
    respostas.Queue(mb::IDNO);
    QTest::keyClick(W<QWidget>("NUMLOT"), Qt::Key_F6);
    EXPECT_EQ(W<QPushButton>("btDesativa")->text(), u"&Ativa"_s);
    EXPECT_EQ(W<QPushButton>("btDesativa")->toolTip(), u"Ativa o lote. Via teclado use F6."_s);
    QTest::keyClick(W<QWidget>("NUMLOT"), Qt::Key_F12);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Número do lote foi alterado. Deseja realmente alterar essa informação?"_s});
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(Le(u"SELECT numlot, peraba::text, lotati FROM tt_lot WHERE codmat = '  966' ORDER BY numlot"_s),
              (QStringList{u"L-1|12.34|F"_s, u"L-2||T"_s}));

    // Confirmed to a free number: written, and the key bar shows it.
    tela.reset();
    AbreSozinho();
    respostas.Clear();
    DigitaChave(u"101"_s, u"LOT966"_s, u"L-2"_s);
    Digita("NUMLOT", u"L-3"_s);
    respostas.Queue(mb::IDYES);
    ASSERT_TRUE(tela->GravaLote());
    EXPECT_EQ(W<QLineEdit>("EditLote")->text(), u"L-3"_s);
    EXPECT_EQ(Le(u"SELECT numlot FROM tt_lot WHERE codmat = '  966' ORDER BY numlot"_s),
              (QStringList{u"L-1"_s, u"L-3"_s}));
}

// The batch typed through on a real X server: the supplier's branch chosen from the keyboard,
// its code, the item's reference and the batch number typed, each found and the batch loaded;
// "12,345" typed as the "Percentual de Abatimento" is refused in Portuguese when the field is
// left, the field keeping the focus; "12,34" is taken.
TEST_F(TelaLoteTest, BatchTypedOnTheXServer)
{
    if (!teclado_x::NoServidorX())
        GTEST_SKIP() << "precisa de um servidor X (scripts/xserver_test.sh)";
    Produto(u"969"_s);
    LoteGravado(u"969"_s, u"9690"_s, u"L-969"_s);
    AbreSozinho();
    ASSERT_TRUE(teclado_x::Ativa(tela.get()));
    respostas.Clear();
    // the branch from the keyboard: a click into the code, back to the branch, its number typed
    ASSERT_TRUE(teclado_x::Clica(W<QWidget>("DBCODFOR")));
    ASSERT_TRUE(teclado_x::Espera([&] { return W<QWidget>("DBCODFOR")->hasFocus(); }));
    ASSERT_TRUE(teclado_x::Teclas({u"shift+Tab"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return W<QWidget>("EditFilialFor")->hasFocus(); }));
    ASSERT_TRUE(teclado_x::Digita(u"001"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    ASSERT_TRUE(teclado_x::Digita(u"101"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return !W<QLineEdit>("DBNOMCLI")->text().isEmpty(); }))
        << respostas.Texts().join(u'|').toStdString();
    ASSERT_TRUE(teclado_x::Digita(u"LOT969"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    ASSERT_TRUE(teclado_x::Digita(u"L-969"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return tela->Editando(); })) << respostas.Texts().join(u'|').toStdString();
    EXPECT_EQ(dm->Lote().FieldByName(u"SEQUEN"_s).AsString(), u"9690"_s);
    EXPECT_EQ(W<QLineEdit>("TONALI")->text(), u"CLARA"_s);
    EXPECT_EQ(dialogosFornecedor, 1);   // the one the dialog's opening asked for, cancelled
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();

    auto *percentual = W<QLineEdit>("PERABA");
    ASSERT_TRUE(teclado_x::Clica(percentual));
    ASSERT_TRUE(teclado_x::Espera([&] { return percentual->hasFocus(); }));
    ASSERT_TRUE(teclado_x::Teclas({u"ctrl+a"_s}));
    ASSERT_TRUE(teclado_x::Digita(u"12,345"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    ASSERT_TRUE(teclado_x::Espera([&] { return !respostas.Texts().isEmpty(); }));
    EXPECT_EQ(percentual->text(), u"12,345"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"O \"Percentual de Abatimento\" deve ter um valor entre 0 e 100 com até "
                                             "duas casas decimais."_s});
    EXPECT_TRUE(teclado_x::Espera([&] { return percentual->hasFocus(); }));
    respostas.Clear();
    ASSERT_TRUE(teclado_x::Teclas({u"ctrl+a"_s}));
    ASSERT_TRUE(teclado_x::Digita(u"12,34"_s));
    ASSERT_TRUE(teclado_x::Teclas({u"Tab"_s}));
    EXPECT_TRUE(teclado_x::Espera([&] { return !percentual->hasFocus(); }));
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u'|').toStdString();
    SalvaTela(tela.get(), u"lote_servidor_x"_s);
}

// A batch whose stock moved after it was loaded is saved: its quantity, which the database
// keeps from the entries, is neither compared nor written back. A change another station made
// to the batch's own data is still refused, the edit kept on screen.
TEST_F(TelaLoteTest, ABatchWhoseStockMovedMeanwhileIsSavedAndKeepsItsQuantity)
{
    Produto(u"969"_s);
    LoteGravado(u"969"_s, u"9690"_s, u"L-969"_s);
    AbreSozinho();
    respostas.Clear();
    DigitaChave(u"101"_s, u"LOT969"_s, u"L-969"_s);
    ASSERT_TRUE(tela->Editando());
    // another station posts 5 units into the batch
    suite->Exec(u"INSERT INTO tt_lan (codfil, filmat, codmat, codcor, codtam, codmul, datmov, qtdmov, vlrmov, tiplan,"
                " docume, fillot, seqlot) VALUES ('001', '001', '  969', 100, 100, 0, localtimestamp(0), 5, 50, 3,"
                " 'OUTRA', '001', '9690')"_s);
    ASSERT_EQ(Le(u"SELECT qtdest::float8 FROM tt_lot WHERE sequen = '9690'"_s), QStringList{u"5"_s});
    Digita("TONALI", u"ESCURA"_s);
    QTest::keyClick(W<QWidget>("TONALI"), Qt::Key_F12);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(Le(u"SELECT tonali, qtdest::float8 FROM tt_lot WHERE sequen = '9690'"_s), QStringList{u"ESCURA|5"_s});

    // Loaded again; another station changes the shade: refused, the typed size kept.
    tela.reset();
    AbreSozinho();
    respostas.Clear();
    DigitaChave(u"101"_s, u"LOT969"_s, u"L-969"_s);
    suite->Exec(u"UPDATE tt_lot SET tonali = 'MÉDIA' WHERE sequen = '9690'"_s);
    Digita("TAMANH", u"GRANDE"_s);
    QTest::keyClick(W<QWidget>("TAMANH"), Qt::Key_F12);
    EXPECT_EQ(respostas.Texts(), QStringList{TdmLote::kLoteAlterado});
    EXPECT_TRUE(tela->isVisible());
    EXPECT_EQ(W<QLineEdit>("TAMANH")->text(), u"GRANDE"_s);
    EXPECT_EQ(Le(u"SELECT tonali, COALESCE(tamanh, ''), qtdest::float8 FROM tt_lot WHERE sequen = '9690'"_s),
              QStringList{u"MÉDIA||5"_s});
}

TEST_F(TelaLoteTest, TheChangeLogIsShownAsTextAndEscDropsTheEdits)
{
    Produto(u"967"_s);
    LoteGravado(u"967"_s, u"9670"_s, u"L-967"_s);
    suite->Exec(u"INSERT INTO tl_lot (fillot, seqlot, datope, msglog) VALUES ('001', '9670', '2026-01-05 10:00:00', "
                "'{\\rtf1\\ansi Tonalidade alterada\\par de ESCURA para CLARA\\par}')"_s);
    AbreSozinho();
    respostas.Clear();
    DigitaChave(u"101"_s, u"LOT967"_s, u"L-967"_s);
    ASSERT_TRUE(tela->Editando());
    DBGrid *log = W<DBGrid>("GridLog");
    // the registration's own entry, written by the database, comes after the older change
    ASSERT_GE(log->model()->rowCount(), 1);
    EXPECT_EQ(log->CellText(0, log->ColumnIndex(u"MSGLOG_TEXTO"_s)), u"Tonalidade alterada de ESCURA para CLARA"_s);
    EXPECT_EQ(W<QPlainTextEdit>("MemoLog")->toPlainText().trimmed(), u"Tonalidade alterada\nde ESCURA para CLARA"_s);
    W<QTabWidget>("PageControl")->setCurrentIndex(1);
    SalvaTela(tela.get(), u"cadastro_lotes_alteracoes"_s);
    W<QTabWidget>("PageControl")->setCurrentIndex(0);

    Digita("TONALI", u"ESCURA"_s);
    QTest::keyClick(W<QWidget>("TONALI"), Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(tela->result(), int(QDialog::Rejected));
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(Le(u"SELECT tonali FROM tt_lot WHERE codmat = '  967'"_s), QStringList{u"CLARA"_s});
}

TEST_F(TelaLoteTest, F4FindsTheTypedBatchAndLoadsItOnce)
{
    Produto(u"968"_s);
    LoteGravado(u"968"_s, u"9680"_s, u"L-968"_s);
    TdmAchaLot dados(suite->Db());
    TfrmAchaLot pesquisa;
    AbreSozinho();
    respostas.Clear();
    // The key typed without leaving the number: F4 finds the batch at once and loads it.
    DefineValorComboDominio(W<QComboBox>("EditFilialFor"), u"001"_s);
    Digita("DBCODFOR", u"101"_s);
    Digita("cdRefPro", u"LOT968"_s);
    W<QWidget>("EditLote")->setFocus();
    QTest::keyClicks(W<QWidget>("EditLote"), u"L-968"_s);
    QTest::keyClick(W<QWidget>("EditLote"), Qt::Key_F4);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_TRUE(tela->Editando());
    EXPECT_EQ(dm->Lote().FieldByName(u"SEQUEN"_s).AsString(), u"9680"_s);
    EXPECT_EQ(W<QLineEdit>("TONALI")->text(), u"CLARA"_s);
    EXPECT_FALSE(W<QWidget>("btBusca")->isEnabled());
    // F4 does nothing while a batch is edited.
    QTest::keyClick(W<QWidget>("TONALI"), Qt::Key_F4);
    EXPECT_TRUE(respostas.Texts().isEmpty());
}
