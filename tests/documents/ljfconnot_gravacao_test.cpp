// The save of "Manutenção de Notas" against the real server: the checks in their order, each
// refusing with its text and writing nothing; every changeable field written to exactly its
// columns, as a second station reads them; the commissions (paid ones refuse, a change reopens
// them in the save's transaction, no change touches none, a failed save leaves them); the IPI
// frameworks; the plate of another customer's vehicle; a failed save keeping the document and
// its edits; every kind of change enabling "&Desfaz" and the close question; and the second
// copy printed after a save, in the menu's order.
#include "tela_nota.h"

#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_texto.h"
#include "platform/report/output.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "shell/ljfrelat.h"
#include "shell/rbpopmen.h"
#include "support/print.h"
#include "support/outrasessao.h"
#include "support/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QModelIndex>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <atomic>
#include <future>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A SAT coupon (model 59) of customer 301 on ECF 077 with an item of a product with an NCM,
// postings with and without an ECF, an additional salesperson and an open commission; the
// customer 302 has a vehicle of its own.
const QString kDocumentos = uR"(
INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, filusu, codusu, filven, codven, filvdp, codvdp,
                    filpgt, codpgt, filcli, codcli, codnat, codctr, ufloja, financ, imprim, vlrnot, vlrliq, cmsind,
                    docnfp, filent, endent, filfat, endfat, filcob, endcob, observ, obsfis, signat, numnfs)
VALUES ('001', '      7701', '077', 'S ', '  7701', 1, '001', '     2', '001', '     3', NULL, NULL, '001', '  1',
        '001', '   301', 5102, '1', 'T', 'T', 'T', 200, 200, NULL, NULL, '001', 1, '001', 1, '001', 1,
        NULL, NULL, 7, 'NFS-77');
INSERT INTO tt_ive (codfil, sequen, numite, filmat, codmat, codcor, codtam, sitkit, sitmov, tip001, qtdmov, vlrmov,
                    filvdd, codvdd, sitipi, codenq, codces)
VALUES ('001', '      7701', 1, '001', '    1', 1, 11, '2', 'N', 'M', 2, 120, '001', '     3', '52', '350', NULL),
       ('001', '      7701', 2, '001', '    2', 3, 11, '2', 'N', 'M', 1, 80, '001', '     3', '54', NULL, NULL);
INSERT INTO tt_rec (codfil, sequen, numpar, subpar, vlrpar, datven, flgest) VALUES
  ('001', '      7701', ' 1', ' ', 200, '2026-05-01', 'A');
INSERT INTO tt_ccc (codfil, sequen, codven, seqven, numpar, subpar, filcli, codcli, tipccc, vlrlan, numdoc, comple,
                    placas, numecf, status) VALUES
  ('001', '      7711', '001', '      7701', ' 1', ' ', '001', '   301', 1, 150, 'D-1', NULL, NULL, '077', 'A'),
  ('001', '      7712', '001', '      7701', ' 1', ' ', '001', '   301', 1, 50, 'D-2', NULL, 'FRT2B45', NULL, 'A');
INSERT INTO tt_vdd (codfil, sequen, filven, seqven, filvdd, codvdd) VALUES
  ('001', '      7721', '001', '      7701', '001', '     2');
INSERT INTO tt_cms (codfil, sequen, filrec, seqrec, filvdd, codvdd, vlrcms, flgest) VALUES
  ('001', '      7731', '001', '      7701', '001', '     3', 6, 'A'),
  ('001', '      7732', '001', '      7701', '001', '     2', 4, 'C');
INSERT INTO tt_vei (filcli, codcli, placas) VALUES ('001', '   302', 'XYZ9K88');
UPDATE tt_cfg SET mult_vendedores = 'T';
)"_s;

const QString kAviso = u"Aviso"_s;
const QString kPerguntaAbandono = u"Foram alterados dados da venda. Deseja abandonar as alterações?"_s;

} // namespace

class GravaNotaTest : public TelaNota {
protected:
    static void SetUpTestSuite()
    {
        AbreSuite(u"grava_nota"_s);
        suite->Exec(kDocumentos);
    }
    static void TearDownTestSuite() { FechaSuite(); }

    void CarregaSat() { Carrega(u"077"_s, u"S "_s, u"7701"_s); }

    // A column of a row as another station reads it.
    static QString Lido(const QString &sql)
    {
        Query q(&suite->Db());
        q.SQL().SetText(sql);
        q.Open();
        return q.IsEmpty() ? u"<nenhuma>"_s : q.Fields(0).AsString();
    }
    static QString Venda(const char *coluna, const char *sequen = "7701")
    {
        return Lido(u"SELECT %1 FROM tt_ven WHERE codfil = '001' AND sequen = lpad('%2', 10)"_s.arg(
            QLatin1String(coluna), QLatin1String(sequen)));
    }
    // The state of the document's commissions, in their order.
    static QString Comissoes() { return Lido(u"SELECT string_agg(flgest, '' ORDER BY sequen) FROM tt_cms WHERE seqrec = '      7701'"_s); }
    // A change written to a cell of a grid as the user's choice.
    void Celula(const char *grade, int linha, const char *campo, const QVariant &valor)
    {
        DBGrid *g = W<DBGrid>(grade);
        const QModelIndex i = g->model()->index(linha, g->ColumnIndex(QString::fromLatin1(campo)));
        ASSERT_TRUE(g->model()->setData(i, valor, Qt::EditRole))
            << grade << " " << campo << " " << respostas.Texts().join(u" | "_s).toStdString();
    }
    void Escolhe(const char *combo, const QString &valor)
    {
        auto *c = W<QComboBox>(combo);
        DefineValorComboDominio(c, valor);
        Q_EMIT c->activated(c->currentIndex());
    }
    void Digita(const char *edit, const QString &texto)
    {
        auto *e = W<QLineEdit>(edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
    }
    // Saves with "O&K" (no print) and returns what the answerer was shown.
    QStringList Salva()
    {
        respostas.Clear();
        W<QPushButton>("btOk")->click();
        return respostas.Texts();
    }
};

TEST_F(GravaNotaTest, EachCheckRefusesWithItsTextAndWritesNothing)
{
    suite->Exec(u"UPDATE tt_cms SET flgest = 'A' WHERE sequen = '      7731'"_s);
    const QString antes = Lido(u"SELECT count(*) FROM tl_ven WHERE seqven = '      7701'"_s);
    const struct {
        const char *nome;
        std::function<void()> altera;
        QString texto;
    } casos[] = {
        {"sem cliente", [this] { W<QLineEdit>("Maskcli")->clear(); }, u"Informe os dados do cliente"_s},
        {"outro cliente sem endereços", [this] { tela->AtribuiCliente(u"001"_s, u"   303"_s); },
         u"Informe os endereços do cliente"_s},
        {"sem vendedor",
         [this] {
             W<QComboBox>("cb_apeven")->setCurrentIndex(-1);
             dm->Venda->Edit();
             dm->Venda->FieldByName(u"USUVEN"_s).Clear();
         },
         u"Informe o vendedor!"_s},
        {"filial do indicador sem código",
         [this] {
             dm->Venda->Edit();
             dm->Venda->FieldByName(u"FILGUI"_s).SetAsString(u"001"_s);
         },
         u"Informe o código do indicador!"_s},
        {"entrega e fatura diferentes sem observação fiscal",
         [this] {
             W<QComboBox>("cb_EndEnt")->setCurrentIndex(1);
             Q_EMIT W<QComboBox>("cb_EndEnt")->activated(1);
         },
         u"Endereço de entrega diferente do endereço de fatura, Favor preencher o Campo Observação fiscal!"_s},
        {"comissão paga",
         [this] {
             suite->Exec(u"UPDATE tt_cms SET flgest = 'P' WHERE sequen = '      7731'"_s);
             Escolhe("cb_vdd_principal", u"001     2"_s);
         },
         u"Não é permitido alterar os vendedores/indicador dessa venda porque existem comissões já pagas ou "
         "autorizadas.\r\nVerifique em Principal->A Pagar->Comissões"_s},
        {"lançamento sem documento", [this] { Celula("dbgLancamentos", 1, "NUMDOC", QString()); },
         u"Existem lançamentos em conta corrente sem um número de documento definido"_s},
        {"lançamento sem tipo", [this] { Celula("dbgLancamentos", 0, "TIPCCC", QVariant()); },
         u"Existem lançamentos em conta corrente sem um tipo de conta definido"_s},
        {"lançamento sem valor", [this] { Celula("dbgLancamentos", 0, "VLRLAN", QString()); },
         u"Existem lançamentos em conta corrente sem um valor definido"_s},
        // exemption (52) with a framework outside 301-399, and immunity (54) outside 1-99
        {"IPI", [this] {
             Celula("dbgItens", 0, "CODENQ", u"999"_s);
             Celula("dbgItens", 1, "CODENQ", u"101"_s);
         },
         u"\r\nIncompatibilidade entre enquadramento legal do IPI e CST do IPI de Isenção no Item: 1"
         "\r\nIncompatibilidade entre enquadramento legal do IPI e CST do IPI de Imunidade no Item: 2"_s},
    };
    Abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        suite->Exec(u"UPDATE tt_cms SET flgest = 'A' WHERE sequen = '      7731'"_s);
        if (tela->DocumentoAlterado())
            respostas.Queue(mb::IDYES);   // a reload drops the last case's changes
        CarregaSat();
        ASSERT_EQ(Documento(), u"7701"_s);
        W<QPlainTextEdit>("rtObsFat")->clear();
        c.altera();
        const QStringList mostrado = Salva();
        ASSERT_EQ(mostrado.size(), 1) << mostrado.join(u" | "_s).toStdString();
        EXPECT_EQ(mostrado.first(), c.texto);
        EXPECT_EQ(respostas.Shown().first().caption, kAviso);
        EXPECT_EQ(respostas.Shown().first().flags, mb::OK + mb::ICONWARNING);
        // nothing written, the document still there to be corrected
        EXPECT_EQ(Documento(), u"7701"_s);
        EXPECT_TRUE(W<QWidget>("btOk")->isEnabled());
        EXPECT_EQ(Lido(u"SELECT count(*) FROM tl_ven WHERE seqven = '      7701'"_s), antes);
        EXPECT_EQ(Comissoes().left(1), Lido(u"SELECT flgest FROM tt_cms WHERE sequen = '      7731'"_s));
    }
    EXPECT_EQ(Venda("codcli"), u"   301"_s);
    suite->Exec(u"UPDATE tt_cms SET flgest = 'A' WHERE sequen = '      7731'"_s);
}

TEST_F(GravaNotaTest, EveryChangeableFieldIsWrittenToItsColumns)
{
    Abre();
    tela->activateWindow();
    QApplication::setActiveWindow(tela);
    CarregaSat();
    ASSERT_EQ(Documento(), u"7701"_s);
    const QString signat = Venda("signat");

    tela->AtribuiCliente(u"001"_s, u"   302"_s);
    Escolhe("cb_apeven", u"001     2"_s);
    Escolhe("cb_vdd_principal", u"001     3"_s);
    tela->BuscaIndicador(u"001"_s, u"   303"_s);
    auto *comissao = W<QDoubleSpinBox>("DBCMSIND");
    comissao->setValue(2.5);
    tela->DBCMSINDExit();
    Digita("ed_docnfp", u"12a345"_s);   // only the digits go in
    EXPECT_EQ(W<QLineEdit>("ed_docnfp")->text(), u"12345"_s);
    Digita("DBCHAVEA", u"35260400000000000000590770000077011000077011"_s);
    Digita("DBPROAUT", u"135260000077011"_s);
    Digita("DBCHVCAN", u"CFe3526"_s);
    Digita("DBSATCAN", u"000123"_s);
    DefineValorComboDominio(W<QComboBox>("DBCODCTR"), u"2"_s);
    Q_EMIT W<QComboBox>("DBCODCTR")->activated(W<QComboBox>("DBCODCTR")->currentIndex());
    W<QPlainTextEdit>("rtObs")->setPlainText(u"Entregar após 18h\nPortão lateral"_s);
    W<QPlainTextEdit>("rtObsFat")->setPlainText(u"Pedido 991"_s);
    W<QCheckBox>("CB_IMPRIM")->click();
    // an item's salesperson, IPI framework and CEST; a posting's columns; the salespeople tab
    Celula("dbgItens", 0, "USUVDD", u"001     2"_s);
    Celula("dbgItens", 0, "CODENQ", u"301"_s);
    Celula("dbgItens", 0, "CODCES", u"2805700"_s);
    Celula("dbgLancamentos", 0, "NUMDOC", u"NOVO-1"_s);
    Celula("dbgLancamentos", 0, "VLRLAN", u"160,00"_s);
    Celula("dbgLancamentos", 0, "TIPCCC", 2);
    Celula("dbgLancamentos", 0, "COMPLE", u"AJUSTE"_s);
    Celula("dbgLancamentos", 0, "PLACAS", u"xyz9k88"_s);
    W<QPushButton>("btExcluiVendedor")->click();
    W<QPushButton>("btIncluiVendedor")->click();
    Celula("dbgVendedores", 0, "CHAVE", u"001     3"_s);
    EXPECT_TRUE(W<QPushButton>("btDesfaz")->isEnabled());
    SalvaTela(tela, u"frmConNot_edicao"_s);

    EXPECT_EQ(Salva(), QStringList{u"As comissões relacionadas a esta venda serão reabertas na tela de comissões!"_s});
    EXPECT_EQ(Documento(), QString());

    const struct {
        const char *coluna;
        QString valor;
    } cabecalho[] = {
        {"filcli || codcli", u"001   302"_s}, {"filent || '/' || endent", u"001/1"_s}, {"filfat || '/' || endfat", u"001/1"_s},
        {"filcob || '/' || endcob", u"001/1"_s}, {"filven || codven", u"001     2"_s}, {"filvdp || codvdp", u"001     3"_s},
        {"filgui || codgui", u"001   303"_s}, {"cmsind", u"5.00"_s}, {"docnfp", u"12345"_s},
        {"chavea", u"35260400000000000000590770000077011000077011"_s}, {"proaut", u"135260000077011"_s},
        {"chvcan", u"3526"_s}, {"satcan", u"000123"_s}, {"codctr", u"2"_s}, {"imprim", u"F"_s},
        {"numnfs", u"NFS-77"_s},
    };
    for (const auto &c : cabecalho)
        EXPECT_EQ(Venda(c.coluna), c.valor) << c.coluna;
    EXPECT_EQ(Venda("signat"), signat);
    EXPECT_EQ(ConverteRTFTexto(Venda("observ")), u"Entregar após 18h\r\nPortão lateral\r\n"_s);
    EXPECT_EQ(ConverteRTFTexto(Venda("obsfis")), u"Pedido 991\r\n"_s);
    EXPECT_EQ(Lido(u"SELECT filvdd || codvdd || '|' || codenq || '|' || codces FROM tt_ive "
                   "WHERE sequen = '      7701' AND numite = 1"_s),
              u"001     2|301|2805700"_s);
    EXPECT_EQ(Lido(u"SELECT numdoc || '|' || vlrlan || '|' || tipccc || '|' || comple || '|' || placas FROM tt_ccc "
                   "WHERE sequen = '      7711'"_s),
              u"NOVO-1|160.00|2|AJUSTE|XYZ9K88"_s);
    // the salespeople: the old row gone, the new one numbered by the database in the work branch
    EXPECT_EQ(Lido(u"SELECT string_agg(codfil || '/' || filvdd || codvdd || '/' || tipvdd || '/' || "
                   "(sequen <> '      7721')::text, ',') FROM tt_vdd WHERE seqven = '      7701'"_s),
              u"001/001     3/O/true"_s);
    // the commissions reopened; the one already reopened as it was
    EXPECT_EQ(Comissoes(), u"CC"_s);
}

// "Não exportar documento deste cliente": ticked, the document is the zeros and cannot be
// typed; unticked, it is back as loaded. The fields of digits take nothing else.
TEST_F(GravaNotaTest, TheConsumerDocumentNotToBeExported)
{
    suite->Exec(u"UPDATE tt_ven SET docnfp = NULL WHERE sequen = '      7701'"_s);
    Abre();
    tela->activateWindow();
    QApplication::setActiveWindow(tela);
    CarregaSat();
    auto *naoExporta = W<QCheckBox>("ck_docnfp");
    naoExporta->click();
    EXPECT_EQ(dm->Venda->FieldByName(u"DOCNFP"_s).AsString(), u"00000000000000"_s);
    EXPECT_FALSE(W<QWidget>("ed_docnfp")->isEnabled());
    EXPECT_EQ(CorControle(W<QWidget>("ed_docnfp")), CorDesabilitado());
    naoExporta->click();
    EXPECT_TRUE(dm->Venda->FieldByName(u"DOCNFP"_s).IsNull());
    EXPECT_TRUE(W<QWidget>("ed_docnfp")->isEnabled());
    for (const char *campo : {"ed_docnfp", "DBCHAVEA", "DBCHVCAN", "DBSATCAN"}) {
        Digita(campo, u"1x2-3 "_s);
        EXPECT_EQ(W<QLineEdit>(campo)->text(), u"123"_s) << campo;
    }
}

TEST_F(GravaNotaTest, CommissionsOnlyForAChangeAndNotByAFailedSave)
{
    suite->Exec(uR"(UPDATE tt_ven SET filven = '001', codven = '     3', filvdp = NULL, codvdp = NULL,
                        filgui = '001', codgui = '   303', cmsind = 15.01 WHERE sequen = '      7701';
                    UPDATE tt_cms SET flgest = 'A' WHERE sequen = '      7731';
                    UPDATE tt_ccc SET comple = NULL WHERE sequen = '      7711';)"_s);
    Abre();
    // nothing of the salespeople changed, the commission's percentage left as it was: no
    // commission touched, the value as stored
    CarregaSat();
    Digita("DBPROCAN", u"1"_s);
    tela->DBCMSINDExit();
    EXPECT_EQ(Salva(), QStringList());
    EXPECT_EQ(Comissoes(), u"AC"_s);
    EXPECT_EQ(Venda("cmsind"), u"15.01"_s);

    // a save that fails: its text, nothing written, the commissions as they were, the document
    // and every change still on the screen
    suite->Exec(uR"(CREATE FUNCTION tw_recusa_venda() RETURNS trigger LANGUAGE plpgsql AS
                    $$ BEGIN RAISE EXCEPTION 'Venda bloqueada pela auditoria'; END $$;
                    CREATE TRIGGER tw_recusa_venda BEFORE UPDATE ON tt_ven FOR EACH ROW EXECUTE FUNCTION tw_recusa_venda();)"_s);
    CarregaSat();
    Escolhe("cb_vdd_principal", u"001     2"_s);
    W<QPlainTextEdit>("rtObs")->setPlainText(u"Conferir"_s);
    Celula("dbgLancamentos", 0, "COMPLE", u"TENTATIVA"_s);
    const QStringList falha = Salva();
    ASSERT_EQ(falha.size(), 1);
    EXPECT_EQ(falha.first(), u"Erro na gravação dos dados. Erro: Venda bloqueada pela auditoria"_s);
    EXPECT_EQ(respostas.Shown().first().caption, u"Erro"_s);
    EXPECT_EQ(Comissoes(), u"AC"_s);
    EXPECT_EQ(Lido(u"SELECT coalesce(comple, '') FROM tt_ccc WHERE sequen = '      7711'"_s), QString());
    EXPECT_EQ(Documento(), u"7701"_s);
    EXPECT_EQ(dm->Venda->FieldByName(u"CODVDP"_s).AsString(), u"     2"_s);
    EXPECT_EQ(W<QPlainTextEdit>("rtObs")->toPlainText(), u"Conferir"_s);
    EXPECT_TRUE(W<QWidget>("btOk")->isEnabled());
    EXPECT_TRUE(W<QWidget>("btDesfaz")->isEnabled());
    EXPECT_TRUE(W<QWidget>("rtObs")->isEnabled());
    EXPECT_TRUE(tela->DocumentoAlterado());

    // once the cause is gone the same changes are written, each once
    suite->Exec(u"DROP TRIGGER tw_recusa_venda ON tt_ven; DROP FUNCTION tw_recusa_venda();"_s);
    EXPECT_EQ(Salva(), QStringList{u"As comissões relacionadas a esta venda serão reabertas na tela de comissões!"_s});
    EXPECT_EQ(Comissoes(), u"CC"_s);
    EXPECT_EQ(Venda("filvdp || codvdp"), u"001     2"_s);
    EXPECT_EQ(ConverteRTFTexto(Venda("observ")), u"Conferir\r\n"_s);
    EXPECT_EQ(Lido(u"SELECT comple FROM tt_ccc WHERE sequen = '      7711'"_s), u"TENTATIVA"_s);
}

// Another station changed the document after this one loaded it: the save writes nothing, says
// so and keeps every edit on the screen. The same when the other station's change is still open
// as the save runs: the save waits for it, then finds the row changed.
TEST_F(GravaNotaTest, AChangeMadeAtAnotherStationIsNeverOverwritten)
{
    suite->Exec(u"UPDATE tt_cms SET flgest = 'A' WHERE sequen = '      7731'"_s);
    const QString alterada = u"A nota foi alterada por outra estação. Carregue-a novamente."_s;
    Abre();
    CarregaSat();
    const QString vendedor = Venda("filven || codven");
    Escolhe("cb_apeven", u"001     2"_s);   // here only the salesperson changes
    suite->Exec(uR"(UPDATE tt_ven SET obsfis = 'CONFERIDA NA EXPEDICAO',
                                      chavea = '35260400000000000000590770000077011000077099'
                     WHERE codfil = '001' AND sequen = '      7701')"_s);
    EXPECT_EQ(Salva(), QStringList{alterada});
    EXPECT_EQ(respostas.Shown().value(0).caption, kAviso);
    EXPECT_EQ(Venda("obsfis"), u"CONFERIDA NA EXPEDICAO"_s);
    EXPECT_EQ(Venda("chavea"), u"35260400000000000000590770000077011000077099"_s);
    EXPECT_EQ(Venda("filven || codven"), vendedor);
    EXPECT_EQ(Comissoes(), u"AC"_s);   // reopened in the save's transaction, so not at all
    EXPECT_EQ(Documento(), u"7701"_s);
    EXPECT_EQ(dm->Venda->FieldByName(u"FILVEN"_s).AsString() + dm->Venda->FieldByName(u"CODVEN"_s).AsString(),
              u"001     2"_s);
    EXPECT_TRUE(W<QWidget>("btOk")->isEnabled());
    EXPECT_TRUE(tela->DocumentoAlterado());

    // loaded again, the same change meets another station's change still open
    respostas.Queue(mb::IDYES);
    CarregaSat();
    ASSERT_EQ(Documento(), u"7701"_s);
    EXPECT_EQ(W<QPlainTextEdit>("rtObsFat")->toPlainText(), u"CONFERIDA NA EXPEDICAO"_s);
    Escolhe("cb_apeven", u"001     2"_s);
    const int sessaoDaTela = suite->Geral().BackendPid();
    std::promise<void> alterou;
    std::future<void> alterando = alterou.get_future();
    std::atomic<bool> salvou{false};
    testdb::OutraSessao outra(suite->Name(), [&](Connection &c) {
        c.StartTransaction();
        c.ExecuteDirect(u"UPDATE tt_ven SET obsfis = 'SEGUNDA CONFERENCIA' WHERE codfil = '001' AND sequen = '      7701'"_s);
        alterou.set_value();
        // committed once the save waits for this change (or ended without waiting)
        bool esperou = false;
        Query q(&c);
        q.SQL().SetText(u"SELECT COUNT(*) AS N FROM PG_LOCKS WHERE PID = :P::INT AND NOT GRANTED"_s);
        while (!esperou && !salvou) {
            q.Close();
            q.ParamByName(u"P"_s).SetValue(sessaoDaTela);
            q.Open();
            esperou = q.FieldByName(u"N"_s).AsInteger() > 0;
        }
        c.Commit();
        return esperou ? u"esperou"_s : u"não esperou"_s;
    });
    alterando.wait();
    EXPECT_EQ(Salva(), QStringList{alterada});
    salvou = true;
    EXPECT_EQ(outra.Resultado(), u"esperou"_s);
    EXPECT_EQ(Venda("obsfis"), u"SEGUNDA CONFERENCIA"_s);
    EXPECT_EQ(Venda("filven || codven"), vendedor);
    EXPECT_EQ(Documento(), u"7701"_s);
}

TEST_F(GravaNotaTest, APlateOfAnotherCustomersVehicleDoesNotStay)
{
    suite->Exec(u"UPDATE tt_ven SET filcli = '001', codcli = '   302' WHERE sequen = '      7701';"
                "UPDATE tt_ccc SET placas = NULL WHERE sequen = '      7711';"
                "UPDATE tt_ccc SET placas = 'FRT2B45' WHERE sequen = '      7712'"_s);
    Abre();
    CarregaSat();
    const auto placa = [&](int linha) {
        dm->qrLanca->SetRecNo(linha + 1);
        return dm->qrLanca->FieldByName(u"PLACAS"_s).AsString();
    };
    // typed in lower case, a plate of the customer's own vehicle stays, in upper case
    Celula("dbgLancamentos", 0, "PLACAS", u"xyz9k88"_s);
    EXPECT_EQ(placa(0), u"XYZ9K88"_s);
    // another customer's plate puts back the stored one (none here) ...
    Celula("dbgLancamentos", 0, "PLACAS", u"FRT2B45"_s);
    EXPECT_EQ(placa(0), QString());
    // ... over a stored plate of another customer's vehicle another plate puts the stored one
    // back, and the stored one itself typed again clears it
    Celula("dbgLancamentos", 1, "PLACAS", u"ABC1234"_s);
    EXPECT_EQ(placa(1), u"FRT2B45"_s);
    Celula("dbgLancamentos", 1, "PLACAS", QString());
    Celula("dbgLancamentos", 1, "PLACAS", u"FRT2B45"_s);
    EXPECT_EQ(placa(1), QString());
    EXPECT_TRUE(respostas.Texts().isEmpty());
    suite->Exec(u"UPDATE tt_ven SET filcli = '001', codcli = '   301' WHERE sequen = '      7701'"_s);
}

TEST_F(GravaNotaTest, EveryKindOfChangeEnablesUndoAndTheCloseQuestion)
{
    const struct {
        const char *nome;
        std::function<void()> altera;
    } casos[] = {
        {"endereço",
         [this] {
             W<QComboBox>("cb_EndCob")->setCurrentIndex(1);
             Q_EMIT W<QComboBox>("cb_EndCob")->activated(1);
         }},
        {"vendedor", [this] { Escolhe("cb_vdd_principal", u"001     2"_s); }},
        {"indicador", [this] { tela->BuscaIndicador(u"001"_s, u"   303"_s); }},
        {"observação", [this] { W<QPlainTextEdit>("rtObs")->setPlainText(u"Outra"_s); }},
        {"impressão", [this] { W<QCheckBox>("CB_IMPRIM")->click(); }},
        {"lançamento", [this] { Celula("dbgLancamentos", 0, "COMPLE", u"X"_s); }},
        {"item", [this] { Celula("dbgItens", 1, "CODENQ", u"999"_s); }},
        {"vendedores", [this] { W<QPushButton>("btExcluiVendedor")->click(); }},
    };
    suite->Exec(uR"(UPDATE tt_ven SET filcli = '001', codcli = '   301', filvdp = NULL, codvdp = NULL, filgui = NULL,
                        codgui = NULL, cmsind = NULL WHERE sequen = '      7701')"_s);
    Abre();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        if (tela->DocumentoAlterado())
            respostas.Queue(mb::IDYES);
        CarregaSat();
        respostas.Clear();
        ASSERT_FALSE(W<QWidget>("btDesfaz")->isEnabled());
        c.altera();
        EXPECT_TRUE(W<QWidget>("btDesfaz")->isEnabled());
        EXPECT_TRUE(tela->DocumentoAlterado());
        // "&Desfaz" and closing ask; No keeps the document, its changes and the observations open
        respostas.Queue(mb::IDNO);
        W<QPushButton>("btDesfaz")->click();
        EXPECT_TRUE(W<QWidget>("rtObs")->isEnabled());
        respostas.Queue(mb::IDNO);
        EXPECT_FALSE(tela->close());
        EXPECT_EQ(respostas.Texts(), QStringList(2, kPerguntaAbandono));
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Abandono de alteração"_s);
        EXPECT_EQ(Documento(), u"7701"_s);
        EXPECT_TRUE(tela->DocumentoAlterado());
    }
}

// The second copy: the menu's print entries, the flags they leave, the PDF of the built-in layout.
class SegundaViaTest : public GravaNotaTest {
protected:
    void SetUp() override
    {
        GravaNotaTest::SetUp();
        ASSERT_TRUE(pasta_.isValid());
        aoMostrar = [this](QDialog &d) {
            auto *v = qobject_cast<TFRMRELATORIOS *>(&d);
            if (!v)
                return;
            ++impressoes;
            const QString pdf = pasta_.filePath(u"segunda_via.pdf"_s);
            report::PrintToDevice(v->Documento(), u"PDFFile"_s, pdf);
            texto = PrintedPdf(KeepPrint(pdf, nomeImpressao)).Text();
            d.setResult(QDialog::Accepted);
        };
    }
    void Menu(const char *entrada)
    {
        for (QAction *a : tela->MenuGravacao()->findChildren<QAction *>())
            if (a->objectName() == QLatin1String(entrada)) {
                a->trigger();
                return;
            }
        ADD_FAILURE() << "no menu entry " << entrada;
    }

    QTemporaryDir pasta_;
    int impressoes = 0;
    QString texto, nomeImpressao = u"rpConNot"_s;
};

TEST_F(SegundaViaTest, SaveAndPrintTheBuiltInLayout)
{
    Abre();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    Menu("MenuItemPadrao");
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u" | "_s).toStdString();
    ASSERT_EQ(impressoes, 1);
    EXPECT_TRUE(tela->ImprimeAoSalvar);
    EXPECT_FALSE(tela->OrdemAlfabetica);
    EXPECT_EQ(Documento(), QString());   // saved and emptied after the print
    for (const QString &t : {
             u"2ª VIA"_s, u"EMISSOR"_s, u"LOJARA COMÉRCIO DE ROUPAS LTDA"_s, u"RUA DA CONSOLAÇÃO, 1200"_s,
             u"DESTINATÁRIO / REMETENTE"_s, u"ANA PAULA FERREIRA"_s, u"123.456.789-09"_s,
             // the first of the customer's four addresses
             u"RUA DOS ANDRADAS, 250 - CASA 2"_s, u"01208-000"_s, u"VENDA DE MERCADORIA"_s, u"20/03/2026"_s,
             u"08:00"_s, u"FATURA"_s, u"01"_s, u"20/04/2026"_s, u"R$302,50"_s, u"02"_s, u"R$202,50"_s,
             u"DADOS DO PRODUTO"_s, u"CAMISETA BÁSICA"_s, u"CALÇA JEANS"_s, u"159,60"_s, u"340,40"_s,
             u"CÁLCULO DO IMPOSTO"_s, u"R$ 500,00"_s, u"R$ 505,00"_s, u"90,00"_s, u"30,00"_s,
             u"DADOS ADICIONAIS"_s, u"PEDIDO DE COMPRA DO CLIENTE 7781"_s,
             u"TRANSPORTADOR/VOLUMES TRANSPORTADOS"_s, u"TRANSPORTES RÁPIDO PAULISTA LTDA"_s, u"1 - Emit."_s,
             u"CAIXA"_s, u"VALOR POR EXTENSO:"_s, u"QUINHENTOS E CINCO REAIS"_s})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(u"RUA AUGUSTA"_s));
    // the items in their order
    EXPECT_LT(texto.indexOf(u"CAMISETA BÁSICA"_s), texto.indexOf(u"CALÇA JEANS"_s));
}

TEST_F(SegundaViaTest, TheMenusFlagsAndTheAlphabeticalOrder)
{
    Abre();
    // "Alfabética": saves and prints the items by name
    nomeImpressao = u"rpConNot_alfabetica"_s;
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    Menu("MenuItemAlfabetica");
    ASSERT_EQ(impressoes, 1);
    EXPECT_TRUE(tela->OrdemAlfabetica);
    EXPECT_LT(texto.indexOf(u"CALÇA JEANS"_s), texto.indexOf(u"CAMISETA BÁSICA"_s));

    // "O&K" afterwards saves without printing and keeps the order for a later print
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    W<QPushButton>("btOk")->click();
    EXPECT_EQ(impressoes, 1);
    EXPECT_FALSE(tela->ImprimeAoSalvar);
    EXPECT_TRUE(tela->OrdemAlfabetica);
    EXPECT_EQ(Documento(), QString());

    // a save that is refused prints nothing
    respostas.Clear();
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    W<QPlainTextEdit>("rtObsFat")->clear();
    Menu("MenuItemPadrao");
    EXPECT_EQ(impressoes, 1);
    EXPECT_EQ(respostas.Texts().size(), 1);
    EXPECT_EQ(Documento(), u"3001"_s);
    EXPECT_FALSE(tela->OrdemAlfabetica);
}
