// The automatic DAV printing as an unattended station runs it, offscreen against the real
// server: the layouts offered and the settings kept per user, switching on, ticks that print the
// branch's DAVs due since the previous read (exactly once each), a template file printing in
// place of the built-in layout, failures recorded, switching off and closing while a worker is
// held inside a print by another session's lock, and both logs.
#include "documents/ljfimpaut.h"

#include "dav_fixture.h"
#include "documents/ljrhiorc.h"
#include "documents/ljuimpaut.h"
#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_texto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/report/output.h"
#include "platform/report/report.h"
#include "platform/report/template.h"
#include "shell/ambiente_shell.h"
#include "shell/ljfdummy.h"
#include "shell/ljfprinc_sessao.h"
#include "support/answerer_script.h"
#include "support/print.h"
#include "support/screenshot.h"
#include "support/loopbackproxy.h"
#include "support/testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// A wait that only ends at a completion event: the bound is there for a hung run, not to time anything.
constexpr int kSemFim = 10 * 60 * 1000;

QDateTime Agora(Connection &c)
{
    Query q(&c);
    q.SQL().SetText(u"SELECT AGORA() AS AGORA FROM DUAL"_s);
    q.Open();
    return q.FieldByName(u"AGORA"_s).AsDateTime();
}

// Makes a DAV due at a moment (and every DAV not named due long ago when `soEstes`).
void Vence(Connection &c, const QString &chave, const QDateTime &quando)
{
    Query q(&c);
    q.SQL().SetText(u"UPDATE TT_ORC SET DATAPR = :DATAPR WHERE CODFIL || TIPPED || NUMPED = :CHAVE"_s);
    q.ParamByName(u"DATAPR"_s).SetAsDateTime(quando);
    q.ParamByName(u"CHAVE"_s).SetAsString(chave);
    q.ExecSQL();
    ASSERT_EQ(q.RowsAffected(), 1) << chave.toStdString();
}

// The DAVs printed, by the job names (the branch and the DAV number), in print order.
QStringList Impressos(const PrinterFolderFixture &impressora)
{
    QStringList davs;
    for (const QString &job : impressora.Jobs())
        davs << QFileInfo(job).completeBaseName().section(u' ', 1);
    return davs;
}

// The texts of a log of the automatic printing, in order, after checking each line's form.
QStringList TextosDoLog(const QString &arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {u"(sem log)"_s};
    static const QRegularExpression linha(u"^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d -  (.*)$"_s);
    QStringList textos;
    for (const QString &l : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const auto m = linha.match(l);
        textos << (m.hasMatch() ? m.captured(1) : u"(linha fora do formato) "_s + l);
    }
    return textos;
}

// What the program's dated logs of today hold.
QString LogDatado()
{
    QString texto;
    QDirIterator it(PastaLogDatada(QString(), QDate::currentDate()), {u"*.log"_s}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            texto += QString::fromUtf8(f.readAll());
    }
    return texto;
}

// Waits until a session of the test database waits for a lock on the table (true), or the
// worker ended first (false): the server tells, no clock is involved.
bool EsperaBloqueio(Connection &observador, const QString &tabela, const QPointer<TLJIMPAUT> &trabalhador)
{
    Query q(&observador);
    q.SQL().SetText(u"SELECT COUNT(*) AS N FROM PG_LOCKS WHERE NOT GRANTED AND RELATION = CAST(:T AS REGCLASS)"_s);
    q.ParamByName(u"T"_s).SetAsString(tabela);
    while (trabalhador && !trabalhador->isFinished()) {
        q.Close();
        q.Open();
        if (q.FieldByName(u"N"_s).AsInteger() > 0)
            return true;
    }
    return false;
}

// Delivers what the worker's end posted to the window's thread (its end notification and its
// own deletion) and frees what was left to be deleted.
void Entrega()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class ImpressaoAutomaticaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        suite = AbreBancoDav(u"impressao_automatica"_s);
        report::SetRichTextConverter([](const QString &rtf) { return ConverteRTFTexto(rtf); });
    }
    static void TearDownTestSuite()
    {
        report::SetRichTextConverter({});
        delete suite;
        suite = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(rb.isValid());
        QDir().mkpath(rb.filePath(u"MOVDAV"_s));
        SetPathMappings({{u"F:\\LOJARA\\RB"_s, rb.path()}});
        FilialTrabalho = u"001"_s;
        UsuarioApelido = u"VENDEDOR"_s;
        // nothing due unless a test makes it so
        suite->Exec(u"UPDATE tt_orc SET datapr = TIMESTAMP '2000-01-01 00:00:00'"_s);
    }
    void TearDown() override
    {
        SetPathMappings({});
        // a run a test left behind ends before the next test
        TLJIMPAUT::AguardaTodos();
        Entrega();
    }

    // The window as the form opener shows it.
    TfrmImpAut *Abre()
    {
        auto *tela = new TfrmImpAut;
        tela->resize(460, 190);
        tela->show();
        return tela;
    }
    // One tick of the timer, to the end of its worker.
    static void Tique(TfrmImpAut *tela)
    {
        QSignalSpy fim(tela, &TfrmImpAut::ImpressaoConcluida);
        tela->tmImpressaoTimer();
        const QPointer<TLJIMPAUT> trabalhador = tela->Trabalhador();
        ASSERT_FALSE(trabalhador.isNull());
        QSignalSpy liberado(trabalhador.data(), &QObject::destroyed);
        ASSERT_TRUE(fim.wait(kSemFim));
        Entrega();
        if (liberado.isEmpty())
            ASSERT_TRUE(liberado.wait(kSemFim));
    }
    static void Liga(TfrmImpAut *tela)
    {
        ASSERT_FALSE(tela->Ativo);
        tela->btImprimir()->click();
        ASSERT_TRUE(tela->Ativo);
    }
    // A worker made as a tick makes it, for the read-window cases run on the test's thread.
    static std::unique_ptr<TLJIMPAUT> Trabalhador(const QString &filial, const QDateTime &ultimaLeitura)
    {
        auto t = std::make_unique<TLJIMPAUT>();
        t->Filial = filial;
        t->UltimaLeitura = ultimaLeitura;
        t->Conexao = ParametrosConexaoLogin();
        return t;
    }

    // The advisory locks granted in the test database: how many (`COUNT(*)`), or the highest
    // session holding one (`COALESCE(MAX(PID), 0)`).
    static int TravasConcedidas(const QString &agregado)
    {
        Query q(&suite->Geral());
        q.SQL().SetText(u"SELECT "_s + agregado + u" FROM PG_LOCKS WHERE LOCKTYPE = 'advisory' AND GRANTED "
                        "AND DATABASE = (SELECT OID FROM PG_DATABASE WHERE DATNAME = CURRENT_DATABASE())"_s);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    static int Travas() { return TravasConcedidas(u"COUNT(*)"_s); }
    static int SessaoDaTrava() { return TravasConcedidas(u"COALESCE(MAX(PID), 0)"_s); }

    static DatabaseSuite *suite;
    AmbienteShell ambiente;
    ScriptedAnswerer respostas;
    QTemporaryDir rb;
};
DatabaseSuite *ImpressaoAutomaticaTest::suite = nullptr;

TEST_F(ImpressaoAutomaticaTest, LayoutsSettingsAndSwitchingOn)
{
    for (const QString &arquivo : {u"Orcamento2.rtm"_s, u"Pedido.RTM"_s, u"notas.txt"_s})
        QFile(rb.filePath(u"MOVDAV/"_s + arquivo)).open(QIODevice::WriteOnly);
    QPointer<TfrmImpAut> tela = Abre();
    EXPECT_EQ(tela->windowTitle(), u"Impressão Automática de DAV"_s);
    QComboBox *modelo = tela->edModelo();
    ASSERT_EQ(modelo->count(), 3);
    const QStringList textos{modelo->itemText(0), modelo->itemText(1), modelo->itemText(2)};
    EXPECT_EQ(textos, (QStringList{u"Padrão"_s, u"ORCAMENTO2"_s, u"PEDIDO"_s}));
    EXPECT_EQ(modelo->itemData(1).toString(), u"Orcamento2.rtm"_s);
    EXPECT_EQ(modelo->currentText(), u"Padrão"_s);
    EXPECT_EQ(tela->ArquivoModelo, QString());
    EXPECT_EQ(tela->edIntervalo()->value(), 60);
    EXPECT_FALSE(tela->tmImpressao()->isActive());
    modelo->setCurrentIndex(1);
    EXPECT_EQ(tela->ArquivoModelo, u"Orcamento2.rtm"_s);

    // Enter moves to the next control
    QApplication::setActiveWindow(tela);
    modelo->setFocus();
    QTest::keyClick(modelo, Qt::Key_Return);
    EXPECT_TRUE(tela->edIntervalo()->hasFocus());

    // the interval takes digits and Backspace only
    QSpinBox *intervalo = tela->edIntervalo();
    intervalo->setFocus();
    intervalo->selectAll();
    QTest::keyClicks(intervalo, u"9x-0,"_s);
    EXPECT_EQ(intervalo->cleanText(), u"90"_s);
    QTest::keyClick(intervalo, Qt::Key_Backspace);
    EXPECT_EQ(intervalo->cleanText(), u"9"_s);
    QTest::keyClick(intervalo, Qt::Key_0);
    EXPECT_EQ(tela->Intervalo(), 90);
    EXPECT_EQ(tela->tmImpressao()->interval(), 90000);

    // switching on checks the layout and the interval; with an error nothing changes
    const struct {
        int modelo;
        const char *intervalo;
        QString mensagem;
    } recusas[] = {
        {-1, "90", u"Erro ao Ativar Impressão Automática.\r\nModelo do Relatório não informado."_s},
        {1, "0", u"Erro ao Ativar Impressão Automática.\r\nIntervalo das Consultas não pode ser inferior a 1 Segundo."_s},
        {-1, "", u"Erro ao Ativar Impressão Automática.\r\nModelo do Relatório não informado."
                 "Intervalo das Consultas não pode ser inferior a 1 Segundo."_s},
    };
    for (const auto &c : recusas) {
        modelo->setCurrentIndex(c.modelo);
        intervalo->findChild<QLineEdit *>()->setText(QString::fromLatin1(c.intervalo));
        respostas.Clear();
        tela->btImprimir()->click();
        ASSERT_EQ(respostas.Shown().size(), 1) << c.intervalo;
        EXPECT_EQ(respostas.Shown().first().text, c.mensagem);
        EXPECT_EQ(respostas.Shown().first().caption, u"Atenção"_s);
        EXPECT_FALSE(tela->Ativo);
        EXPECT_FALSE(tela->btImprimir()->isChecked());
        EXPECT_FALSE(tela->tmImpressao()->isActive());
        EXPECT_TRUE(modelo->isEnabled());
    }

    modelo->setCurrentIndex(1);
    intervalo->findChild<QLineEdit *>()->setText(u"90"_s);
    const QDateTime antes = Agora(suite->Geral());
    respostas.Clear();
    Liga(tela);
    EXPECT_TRUE(respostas.Shown().isEmpty());
    EXPECT_TRUE(tela->btImprimir()->isChecked());
    EXPECT_FALSE(modelo->isEnabled());
    EXPECT_FALSE(intervalo->isEnabled());
    EXPECT_TRUE(tela->tmImpressao()->isActive());
    EXPECT_EQ(tela->tmImpressao()->interval(), 90000);
    // the reads start the margin before switching on (what was due there already is not printed)
    EXPECT_GE(tela->UltimaLeitura, antes.addSecs(-TControleLeitura::kMargemSegundos));
    EXPECT_LE(tela->UltimaLeitura, Agora(suite->Geral()).addSecs(-TControleLeitura::kMargemSegundos));
    SalvaTela(tela, u"impressao_automatica_dav"_s);
    tela->btImprimir()->click();
    EXPECT_FALSE(tela->Ativo);
    EXPECT_TRUE(modelo->isEnabled());
    EXPECT_FALSE(tela->tmImpressao()->isActive());

    // the settings survive closing, per user; Esc closes
    QTest::keyClick(intervalo, Qt::Key_Escape);
    Entrega();
    EXPECT_TRUE(tela.isNull());
    tela = Abre();
    EXPECT_EQ(tela->edModelo()->currentText(), u"ORCAMENTO2"_s);
    EXPECT_EQ(tela->ArquivoModelo, u"Orcamento2.rtm"_s);
    EXPECT_EQ(tela->Intervalo(), 90);
    delete tela;
    UsuarioApelido = u"GERENTE"_s;
    tela = Abre();
    EXPECT_EQ(tela->edModelo()->currentText(), u"Padrão"_s);
    EXPECT_EQ(tela->Intervalo(), 60);
    delete tela;
    // a layout no longer there leaves the choice blank, so switching on asks for one
    UsuarioApelido = u"VENDEDOR"_s;
    QFile::remove(rb.filePath(u"MOVDAV/Orcamento2.rtm"_s));
    tela = Abre();
    EXPECT_EQ(tela->edModelo()->currentText(), QString());
    delete tela;
}

TEST_F(ImpressaoAutomaticaTest, ATickPrintsTheBranchsDavsDueSinceSwitchingOnWithBothLogs)
{
    PrinterFolderFixture impressora;
    TfrmImpAut *tela = Abre();
    tela->ck_AtivarLog()->setChecked(true);
    Liga(tela);
    // as if monitoring had been switched on half an hour ago
    const QDateTime ligado = tela->UltimaLeitura.addSecs(-1800);
    tela->UltimaLeitura = ligado;
    Vence(suite->Geral(), u"001O00000123"_s, ligado.addSecs(-600));   // before switching on
    Vence(suite->Geral(), u"001O00000900"_s, ligado.addSecs(600));
    Vence(suite->Geral(), u"001S00000901"_s, ligado.addSecs(1200));
    Vence(suite->Geral(), u"002O00000101"_s, ligado.addSecs(900));    // another branch
    Vence(suite->Geral(), u"001O00000124"_s, ligado.addSecs(7200));   // not due yet
    ASSERT_FALSE(tela->tmImpressao()->interval() == 0);

    Tique(tela);
    EXPECT_EQ(Impressos(impressora), (QStringList{u"00100000900"_s, u"00100000901"_s}));
    EXPECT_TRUE(tela->tmImpressao()->isActive()) << "the timer runs again after the worker";
    EXPECT_EQ(tela->Trabalhador(), nullptr);
    EXPECT_EQ(tela->Falhas(), 0);
    const QDateTime lido = tela->UltimaLeitura;
    EXPECT_GE(lido, ligado);
    const QString dav = PrintedPdf(impressora.Jobs().first()).Text();
    EXPECT_TRUE(dav.contains(u"0000000900"_s));
    EXPECT_TRUE(dav.contains(u"MARIANA"_s));
    EXPECT_FALSE(dav.contains(u"GARANTIA ESTENDIDA"_s));
    KeepPrint(impressora.Jobs().first(), u"impressao_automatica_dav"_s);

    // the next tick finds nothing new and leaves the window's bound where it was
    Tique(tela);
    EXPECT_EQ(Impressos(impressora).size(), 2);
    EXPECT_EQ(tela->UltimaLeitura, lido);

    const QStringList porDav{u"Imprime DAV 1"_s, u"InicializaQuery 1"_s, u"InicializaQuery 2"_s,
                             u"Imprime DAV 2 - Orcamento:%1"_s, u"Imprime DAV 2.1"_s, u"SetDMFormReport 1"_s,
                             u"SetDMFormReport 2"_s, u"Imprime DAV 3"_s, u"Imprime DAV 4"_s, u"Imprime DAV 5"_s,
                             u"Imprime DAV 6"_s};
    QStringList trabalho{u"Execute 1"_s, u"CarregaListaOrcamento 1"_s, u"CarregaListaOrcamento 2"_s};
    for (const QString &numero : {u"00000900"_s, u"00000901"_s})
        for (const QString &t : porDav)
            trabalho << QString(t).replace(u"%1"_s, numero);
    trabalho << u"Execute 2"_s << u"Destroy THREAD"_s;
    trabalho << u"Execute 1"_s << u"CarregaListaOrcamento 1"_s << u"CarregaListaOrcamento 2"_s << u"Execute 2"_s
             << u"Destroy THREAD"_s;
    EXPECT_EQ(TextosDoLog(tela->PastaLog + kLogThread), trabalho);
    const QStringList tique{u"Timer 1"_s, u"CREATE Thread 1"_s, u"CREATE Thread 2"_s, u"Timer 2"_s};
    EXPECT_EQ(TextosDoLog(tela->PastaLog + kLogJanela),
              (QStringList{u"Monitoramento 1"_s, u"Monitoramento 2"_s} + tique + tique));
    delete tela;
}

TEST_F(ImpressaoAutomaticaTest, EachDueDavIsReadOnceWhateverTheWindows)
{
    PrinterFolderFixture impressora;
    suite->Exec(u"DELETE FROM tt_orc WHERE codfil = '003'"_s);
    const QDateTime inicio = Agora(suite->Geral()).addSecs(-3600);
    auto novo = [&](const QString &numero, const QString &datapr) {
        suite->Exec(u"INSERT INTO tt_orc (codfil, tipped, numped, flgest, filpre, codpre, filcli, codcli, filpgt, "
                    "codpgt, datapr, vlrtot) VALUES ('003', 'O', '%1', 'A', '001', 1, '001', '   201', '001', '  1', "
                    "%2, 10)"_s.arg(numero, datapr));
    };

    // a read that finds nothing leaves the bound where it was
    auto primeiro = Trabalhador(u"003"_s, inicio);
    primeiro->Execute();
    EXPECT_EQ(primeiro->UltimaLeitura, inicio);
    EXPECT_EQ(primeiro->Lista().Count(), 0);

    // the next read covers the whole time since; a DAV due in the very second of that read,
    // before it, falls in it
    Query q(&suite->Geral());
    q.SQL().SetText(u"SELECT CAST(:T AS TIMESTAMP) + INTERVAL '10 minutes' AS T"_s);
    q.ParamByName(u"T"_s).SetAsDateTime(inicio);
    q.Open();
    novo(u"00000001"_s, u"TIMESTAMP '%1'"_s.arg(q.FieldByName(u"T"_s).AsDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)));
    novo(u"00000002"_s, u"AGORA()"_s);
    auto segundo = Trabalhador(u"003"_s, inicio);
    segundo->Execute();
    EXPECT_EQ(Impressos(impressora), (QStringList{u"00300000001"_s, u"00300000002"_s}));
    // the keys as read: nothing trimmed
    ASSERT_EQ(segundo->Lista().Count(), 2);
    EXPECT_EQ(segundo->Lista().Item(0)->Chave, u"003O00000001"_s);
    // (the bound moves as far as the transactions open in the cluster let it)
    const QDateTime lido = segundo->UltimaLeitura;
    EXPECT_GE(lido, inicio);

    // from that bound on, with what the read left, neither DAV comes again
    auto terceiro = Trabalhador(u"003"_s, lido);
    terceiro->Controle = segundo->Controle;
    terceiro->Execute();
    EXPECT_EQ(terceiro->Lista().Count(), 0);
    EXPECT_EQ(Impressos(impressora).size(), 2);
    // the bound goes in with its fractions: a DAV due in the same second as a bound, before
    // it, belongs to the earlier window
    auto quarto = Trabalhador(u"003"_s, lido.addMSecs(600));
    quarto->Controle = terceiro->Controle;
    quarto->Execute();
    EXPECT_EQ(quarto->Lista().Count(), 0);
    EXPECT_EQ(quarto->UltimaLeitura, lido.addMSecs(600));
    EXPECT_EQ(Impressos(impressora).size(), 2);
}

// Another station makes DAVs due in transactions it keeps open across a tick, while DAVs made
// due and committed meanwhile print at once: each DAV prints once, at the first tick after its
// commit, none twice, three rounds over.
TEST_F(ImpressaoAutomaticaTest, ADavCommittedAfterATickThatReadAnotherPrintsAtTheNext)
{
    PrinterFolderFixture impressora;
    TfrmImpAut *tela = Abre();
    Liga(tela);
    tela->UltimaLeitura = tela->UltimaLeitura.addSecs(-300);
    Connection outra(u"OutraEstacaoDav"_s);
    outra.Open(testdb::params(suite->Name()));
    auto venceAgora = [](Connection &c, const QString &chave) {
        Query q(&c);
        q.SQL().SetText(u"UPDATE TT_ORC SET DATAPR = AGORA() WHERE CODFIL || TIPPED || NUMPED = :CHAVE"_s);
        q.ParamByName(u"CHAVE"_s).SetAsString(chave);
        q.ExecSQL();
        ASSERT_EQ(q.RowsAffected(), 1) << chave.toStdString();
    };
    const struct {
        const char *aberta;      // made due by the other station, committed after the tick
        const char *gravada;     // made due and committed before the tick
        QStringList impressos;   // what the tick prints
    } rodadas[] = {
        {"001O00000900", "001O00000123", {u"00100000123"_s}},
        {"001O00000124", "001O00000125", {u"00100000125"_s, u"00100000900"_s}},
        {"001O00000126", "001O00000127", {u"00100000124"_s, u"00100000127"_s}},
    };
    QStringList todos;
    for (const auto &r : rodadas) {
        outra.StartTransaction();
        venceAgora(outra, QString::fromLatin1(r.aberta));
        venceAgora(suite->Geral(), QString::fromLatin1(r.gravada));
        const qsizetype antes = Impressos(impressora).size();
        Tique(tela);
        // (DAVs due in the same second print in key order)
        QStringList impressos = Impressos(impressora).mid(antes);
        impressos.sort();
        EXPECT_EQ(impressos, r.impressos) << r.aberta;
        outra.Commit();
    }
    // the last one held open prints at the next tick; then nothing comes again
    Tique(tela);
    Tique(tela);
    QStringList impressos = Impressos(impressora);
    impressos.sort();
    EXPECT_EQ(impressos, (QStringList{u"00100000123"_s, u"00100000124"_s, u"00100000125"_s, u"00100000126"_s,
                                      u"00100000127"_s, u"00100000900"_s}));
    EXPECT_EQ(tela->Falhas(), 0);
    delete tela;
}

// One station monitors a branch: a second one is refused with a message until the first
// switches off or closes; another branch is free. The lock lives in the server, in a session of
// the window's own, and nothing is written to a table.
TEST_F(ImpressaoAutomaticaTest, OneStationMonitorsABranch)
{
    TfrmImpAut *a = Abre();
    Liga(a);
    EXPECT_EQ(a->FilialMonitorada(), u"001"_s);
    EXPECT_EQ(Travas(), 1);

    QPointer<TfrmImpAut> b = Abre();
    respostas.Clear();
    b->btImprimir()->click();
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().first().text,
              u"Erro ao Ativar Impressão Automática.\r\nA impressão automática de DAV da filial 001 já está ligada em "
              "outra estação. Desligue-a lá antes de ligá-la aqui."_s);
    EXPECT_EQ(respostas.Shown().first().caption, u"Atenção"_s);
    EXPECT_FALSE(b->Ativo);
    EXPECT_FALSE(b->btImprimir()->isChecked());
    EXPECT_FALSE(b->tmImpressao()->isActive());
    EXPECT_TRUE(b->edModelo()->isEnabled());
    SalvaTela(b, u"impressao_automatica_dav_recusada"_s);

    // another branch is free
    FilialTrabalho = u"002"_s;
    TfrmImpAut *c = Abre();
    Liga(c);
    EXPECT_EQ(c->FilialMonitorada(), u"002"_s);
    EXPECT_EQ(Travas(), 2);

    // switched off at the first station, the branch can be monitored at the second
    FilialTrabalho = u"001"_s;
    a->btImprimir()->click();
    EXPECT_FALSE(a->Ativo);
    respostas.Clear();
    Liga(b);
    EXPECT_TRUE(respostas.Shown().isEmpty());
    // closing that window frees it again
    b->close();
    Entrega();
    EXPECT_TRUE(b.isNull());
    Liga(a);
    EXPECT_EQ(Travas(), 2);
    delete a;
    delete c;
    EXPECT_EQ(Travas(), 0);
}

// The lock of a branch lives in a session of the window's own: that session lost (a network blip,
// a server restart; here ended from a superuser session), another station may switch the branch
// on. Each tick makes sure the lock is still this station's: taken again when nobody took it,
// else monitoring stops here with a message, and each DAV prints once.
TEST_F(ImpressaoAutomaticaTest, ALockLostWithItsSessionIsCheckedAtEachTick)
{
    const auto perdeTrava = [] {
        testdb::superuserExec(suite->Name(), u"SELECT pg_terminate_backend(pid, 60000) FROM pg_locks "
                                             "WHERE locktype = 'advisory' AND classid = %1"_s.arg(0x4C4A4441));
    };
    PrinterFolderFixture impressora;
    TfrmImpAut *a = Abre();
    Liga(a);
    perdeTrava();
    ASSERT_EQ(Travas(), 0);

    // meanwhile the branch is switched on at another station
    TfrmImpAut *b = Abre();
    respostas.Clear();
    Liga(b);
    EXPECT_TRUE(respostas.Shown().isEmpty());
    for (TfrmImpAut *t : {a, b})
        t->UltimaLeitura = t->UltimaLeitura.addSecs(-120);
    Vence(suite->Geral(), u"001O00000124"_s, a->UltimaLeitura.addSecs(60));

    // the first station's tick: its lock is gone and taken, so it stops saying why
    respostas.Clear();
    a->tmImpressaoTimer();
    EXPECT_EQ(a->Trabalhador(), nullptr);
    EXPECT_FALSE(a->Ativo);
    EXPECT_FALSE(a->btImprimir()->isChecked());
    EXPECT_FALSE(a->tmImpressao()->isActive());
    EXPECT_TRUE(a->edModelo()->isEnabled());
    ASSERT_EQ(respostas.Shown().size(), 1);
    EXPECT_EQ(respostas.Shown().first().text,
              u"A impressão automática de DAV foi desligada nesta estação: a conexão com o banco de dados foi "
              "interrompida e, enquanto isso, outra estação ligou a impressão automática da filial 001."_s);
    EXPECT_EQ(respostas.Shown().first().caption, u"Atenção"_s);
    SalvaTela(a, u"impressao_automatica_dav_tomada"_s);
    // the station holding the branch prints the DAV, once
    Tique(b);
    EXPECT_EQ(Impressos(impressora), QStringList{u"00100000124"_s});
    EXPECT_EQ(Travas(), 1);
    delete b;
    delete a;

    // a lost lock nobody took is taken again, and the tick prints; the read starts after DAV 124
    // was due (it was a minute before the first station switched on), as a station switched on
    // now starts
    TfrmImpAut *c = Abre();
    Liga(c);
    c->UltimaLeitura = c->UltimaLeitura.addSecs(-30);
    Vence(suite->Geral(), u"001O00000900"_s, c->UltimaLeitura.addSecs(15));
    perdeTrava();
    ASSERT_EQ(Travas(), 0);
    respostas.Clear();
    Tique(c);
    EXPECT_TRUE(respostas.Shown().isEmpty());
    EXPECT_TRUE(c->Ativo);
    EXPECT_EQ(Travas(), 1);
    EXPECT_EQ(Impressos(impressora), (QStringList{u"00100000124"_s, u"00100000900"_s}));
    delete c;
    EXPECT_EQ(Travas(), 0);
}

// A station whose clock runs behind the server's writes DATAPR from its own clock: a DAV it makes
// due after a read is still printed at the next tick, and only once.
TEST_F(ImpressaoAutomaticaTest, ADavDueByAStationWhoseClockIsBehindIsPrinted)
{
    const auto venceAtrasado = [](const QString &chave, int segundos) {
        Query q(&suite->Geral());
        q.SQL().SetText(u"UPDATE TT_ORC SET DATAPR = AGORA() - CAST(:S AS INTEGER) * INTERVAL '1 second' "
                        "WHERE CODFIL || TIPPED || NUMPED = :CHAVE"_s);
        q.ParamByName(u"S"_s).SetAsInteger(segundos);
        q.ParamByName(u"CHAVE"_s).SetAsString(chave);
        q.ExecSQL();
        ASSERT_EQ(q.RowsAffected(), 1) << chave.toStdString();
    };
    PrinterFolderFixture impressora;
    TfrmImpAut *tela = Abre();
    Liga(tela);
    tela->UltimaLeitura = tela->UltimaLeitura.addSecs(-60);
    venceAtrasado(u"001O00000123"_s, 0);
    Tique(tela);
    ASSERT_EQ(Impressos(impressora), QStringList{u"00100000123"_s});
    // 20 s behind the server
    venceAtrasado(u"001O00000124"_s, 20);
    Tique(tela);
    Tique(tela);
    EXPECT_EQ(Impressos(impressora), (QStringList{u"00100000123"_s, u"00100000124"_s}));
    EXPECT_EQ(tela->Falhas(), 0);
    delete tela;
}

// Monitoring switched on moments ago, a station further behind than that makes a DAV due: its
// DATAPR falls before switching on, yet it is printed at the next tick, once. A DAV that was
// already due then (within the read margin) is not printed.
TEST_F(ImpressaoAutomaticaTest, ADavDueBeforeSwitchingOnByAStationFurtherBehindIsPrintedOnce)
{
    for (const int atras : {20, 120}) {
        SCOPED_TRACE(atras);
        suite->Exec(u"UPDATE tt_orc SET datapr = TIMESTAMP '2000-01-01 00:00:00'"_s);
        PrinterFolderFixture impressora;
        const QDateTime antes = Agora(suite->Geral());
        Vence(suite->Geral(), u"001O00000123"_s, antes.addSecs(-60));
        TfrmImpAut *tela = Abre();
        Liga(tela);
        // written after switching on by a station `atras` seconds behind the server
        Vence(suite->Geral(), u"001O00000124"_s, antes.addSecs(-atras));
        Tique(tela);
        EXPECT_EQ(Impressos(impressora), QStringList{u"00100000124"_s});
        Tique(tela);
        EXPECT_EQ(Impressos(impressora), QStringList{u"00100000124"_s});
        EXPECT_EQ(tela->Falhas(), 0);
        delete tela;
    }
}

// The network under the window's lock session stops answering (the check of the lock never
// reaches the server, the connection stays open): the tick gives that session up within its
// own short limit, whatever the login's limit (here none), takes the lock again on a new
// session, ends the old one on the server, and prints. The test gives the tick a generous
// bound only to end a hung run: cutting the network then fails the test.
TEST_F(ImpressaoAutomaticaTest, ALockSessionWhoseNetworkStopsAnsweringIsGivenUpWithinItsOwnLimit)
{
    testdb::LoopbackProxy proxy(testdb::cluster().port);
    const ConnectionParams login = ParametrosConexaoLogin();
    DefineParametrosConexaoLogin(proxy.Params(testdb::params(suite->Name())));
    const auto volta = qScopeGuard([login] { DefineParametrosConexaoLogin(login); });
    PrinterFolderFixture impressora;
    TfrmImpAut *tela = Abre();
    Liga(tela);
    const int antiga = SessaoDaTrava();
    ASSERT_NE(antiga, 0);
    Vence(suite->Geral(), u"001O00000900"_s, Agora(suite->Geral()));

    proxy.StrandAt("AS MANTIDA");
    std::promise<void> terminou;
    std::atomic<bool> cortado{false};
    std::thread resgate([&proxy, &cortado, fim = terminou.get_future()] {
        if (fim.wait_for(std::chrono::minutes(2)) == std::future_status::timeout) {
            cortado = true;
            proxy.SetMode(testdb::LoopbackProxy::Mode::Refuse);
        }
    });
    respostas.Clear();
    tela->tmImpressaoTimer();
    const bool trabalhou = tela->Trabalhador() != nullptr;
    terminou.set_value();
    resgate.join();
    EXPECT_FALSE(cortado) << "the tick waited on the silent session until the network was cut";
    ASSERT_TRUE(trabalhou);
    QSignalSpy fim(tela, &TfrmImpAut::ImpressaoConcluida);
    if (tela->Trabalhador())
        ASSERT_TRUE(fim.wait(kSemFim));
    Entrega();
    EXPECT_TRUE(respostas.Shown().isEmpty());
    EXPECT_TRUE(tela->Ativo);
    EXPECT_EQ(Impressos(impressora), QStringList{u"00100000900"_s});
    const int nova = SessaoDaTrava();
    EXPECT_NE(nova, 0);
    EXPECT_NE(nova, antiga);
    Query q(&suite->Geral());
    q.SQL().SetText(u"SELECT COUNT(*) AS N FROM PG_STAT_ACTIVITY WHERE PID = CAST(:P AS INTEGER)"_s);
    q.ParamByName(u"P"_s).SetAsInteger(antiga);
    q.Open();
    EXPECT_EQ(q.FieldByName(u"N"_s).AsInteger(), 0);
    delete tela;
}

TEST_F(ImpressaoAutomaticaTest, ALayoutFileOfTheMovdavFolderPrintsInPlaceOfTheBuiltInOne)
{
    // the session's identification row, as the login sets it
    TDUMMY dummy;
    Query &idf = dummy.IDFCFG();
    idf.SQL().SetText(u"SELECT CAST(:VERSAO AS VARCHAR(60)) AS VERSAO FROM DUAL"_s);
    idf.ParamByName(u"VERSAO"_s).SetAsString(u"5.6/PG-77"_s);
    idf.Open();
    {
        // the built-in layout, its title changed and the version line added to its foot, saved
        // as a layout file of the folder
        TfrmImpMovDav form;
        form.rpGraficoDAV->FindElement(u"ppLabel1"_s)->text = u"DAV DA LOJA CENTRO – "_s;
        form.rpGraficoDAV->pageFooter->Add(
            report::MakeField(u"dbVersao"_s, {125, 1.5, 25, 4}, u"plIDFCFG"_s, u"VERSAO"_s));
        report::SaveTemplate(*form.rpGraficoDAV, rb.filePath(u"MOVDAV/Orcamento2.rtm"_s));
    }
    PrinterFolderFixture impressora;
    TfrmImpAut *tela = Abre();
    tela->edModelo()->setCurrentIndex(tela->edModelo()->findText(u"ORCAMENTO2"_s));
    ASSERT_EQ(tela->ArquivoModelo, u"Orcamento2.rtm"_s);
    Liga(tela);
    tela->UltimaLeitura = tela->UltimaLeitura.addSecs(-60);
    Vence(suite->Geral(), u"001O00000900"_s, tela->UltimaLeitura.addSecs(30));
    Tique(tela);
    ASSERT_EQ(Impressos(impressora), QStringList{u"00100000900"_s});
    const QString texto = PrintedPdf(impressora.LastJob()).Text();
    EXPECT_TRUE(texto.contains(u"DAV DA LOJA CENTRO"_s));
    EXPECT_FALSE(texto.contains(u"DOCUMENTO AUXILIAR DE VENDA"_s));
    EXPECT_TRUE(texto.contains(u"0000000900"_s));
    // the worker read the identification row on its own connection
    EXPECT_TRUE(texto.contains(u"5.6/PG-77"_s));
    KeepPrint(impressora.LastJob(), u"impressao_automatica_modelo"_s);
    delete tela;
}

TEST_F(ImpressaoAutomaticaTest, FailuresAreRecordedAndTheNextDavsPrint)
{
    // a DAV that is gone by the time it is printed, then the DAVs of the read: the log is off,
    // the failure is kept in the dated log all the same
    PrinterFolderFixture impressora;
    const QDateTime inicio = Agora(suite->Geral()).addSecs(-600);
    Vence(suite->Geral(), u"001O00000900"_s, inicio.addSecs(60));
    Vence(suite->Geral(), u"001O00000123"_s, inicio.addSecs(120));
    auto t = Trabalhador(u"001"_s, inicio);
    t->Lista().Adiciona(new TOrcamento(u"001"_s, u"O"_s, u"99999999"_s));
    QSignalSpy falhas(t.get(), &TLJIMPAUT::FalhaRegistrada);
    t->Execute();
    EXPECT_EQ(Impressos(impressora), (QStringList{u"00100000900"_s, u"00100000123"_s}));
    ASSERT_EQ(falhas.size(), 1);
    const QString falha = falhas.first().first().toString();
    EXPECT_EQ(falha, u"DAV 001O99999999: IMPRIME DAV B - ERRO: DAV 001O99999999 não encontrado."_s);
    EXPECT_TRUE(LogDatado().contains(falha));
    EXPECT_FALSE(QFile::exists(PastaTemporaria() + u"Log/"_s + kLogThread));

    // the printer cannot take the jobs: each DAV fails, each failure is on the window, and a
    // failed DAV is not tried again
    QTemporaryDir pasta;
    QFile arquivo(pasta.filePath(u"impressora"_s));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    report::SetPrinterFolder(pasta.filePath(u"impressora/fila"_s));
    TfrmImpAut *tela = Abre();
    Liga(tela);
    tela->UltimaLeitura = tela->UltimaLeitura.addSecs(-120);
    Vence(suite->Geral(), u"001O00000900"_s, tela->UltimaLeitura.addSecs(30));
    Vence(suite->Geral(), u"001O00000124"_s, tela->UltimaLeitura.addSecs(60));
    Tique(tela);
    EXPECT_EQ(tela->Falhas(), 2);
    EXPECT_TRUE(tela->UltimaFalha().startsWith(u"DAV 001O00000124: IMPRIME DAV A - ERRO: "_s)) << tela->UltimaFalha().toStdString();
    EXPECT_TRUE(tela->findChild<QLabel *>(u"lbFalhas"_s)->text().contains(u"Falhas de impressão: 2"_s));
    SalvaTela(tela, u"impressao_automatica_dav_falhas"_s);
    Tique(tela);
    EXPECT_EQ(tela->Falhas(), 2);
    delete tela;
}

TEST_F(ImpressaoAutomaticaTest, SwitchingOffWhileAWorkerIsHeldInsideAPrint)
{
    PrinterFolderFixture impressora;
    TfrmImpAut *tela = Abre();
    tela->ck_AtivarLog()->setChecked(true);
    Liga(tela);
    tela->UltimaLeitura = tela->UltimaLeitura.addSecs(-300);
    const QDateTime ligado = tela->UltimaLeitura;
    Vence(suite->Geral(), u"001O00000900"_s, ligado.addSecs(60));
    Vence(suite->Geral(), u"001O00000123"_s, ligado.addSecs(120));
    Vence(suite->Geral(), u"001O00000124"_s, ligado.addSecs(180));

    // another session holds the DAV items: the worker waits inside its first print
    suite->Geral().StartTransaction();
    suite->Geral().ExecuteDirect(u"LOCK TABLE tt_ior IN ACCESS EXCLUSIVE MODE"_s);
    QSignalSpy fim(tela, &TfrmImpAut::ImpressaoConcluida);
    tela->tmImpressaoTimer();
    const QPointer<TLJIMPAUT> trabalhador = tela->Trabalhador();
    ASSERT_TRUE(EsperaBloqueio(suite->Db(), u"tt_ior"_s, trabalhador));

    // the window answers meanwhile: switching off, then typing the interval
    tela->btImprimir()->click();
    EXPECT_FALSE(tela->Ativo);
    EXPECT_TRUE(tela->edIntervalo()->isEnabled());
    tela->edIntervalo()->setFocus();
    tela->edIntervalo()->selectAll();
    QTest::keyClicks(tela->edIntervalo(), u"45"_s);
    EXPECT_EQ(tela->Intervalo(), 45);
    EXPECT_FALSE(tela->tmImpressao()->isActive());
    // switched on again at once: no second worker while the first one runs
    Liga(tela);
    EXPECT_FALSE(tela->tmImpressao()->isActive());

    suite->Geral().Rollback();
    ASSERT_TRUE(fim.wait(kSemFim));
    Entrega();
    // the DAV whose data was loading is not printed, nor any further DAV of that read
    EXPECT_TRUE(Impressos(impressora).isEmpty());
    EXPECT_EQ(TextosDoLog(tela->PastaLog + kLogThread).count(u"Imprime DAV 1"_s), 1);
    EXPECT_TRUE(trabalhador.isNull());
    EXPECT_TRUE(tela->tmImpressao()->isActive()) << "the timer runs again once the worker ended";
    EXPECT_EQ(tela->tmImpressao()->interval(), 45000);

    // nor later: monitoring switched on again starts from that moment
    Tique(tela);
    EXPECT_TRUE(Impressos(impressora).isEmpty());
    delete tela;
}

TEST_F(ImpressaoAutomaticaTest, ClosingWhileAWorkerIsHeldInsideAPrintEndsItCleanly)
{
    PrinterFolderFixture impressora;
    TfrmImpAut *tela = Abre();
    tela->ck_AtivarLog()->setChecked(true);
    const QString pastaLog = tela->PastaLog;
    Liga(tela);
    tela->UltimaLeitura = tela->UltimaLeitura.addSecs(-300);
    Vence(suite->Geral(), u"001O00000900"_s, tela->UltimaLeitura.addSecs(60));
    Vence(suite->Geral(), u"001O00000123"_s, tela->UltimaLeitura.addSecs(120));

    suite->Geral().StartTransaction();
    suite->Geral().ExecuteDirect(u"LOCK TABLE tt_ior IN ACCESS EXCLUSIVE MODE"_s);
    tela->tmImpressaoTimer();
    const QPointer<TLJIMPAUT> trabalhador = tela->Trabalhador();
    ASSERT_TRUE(EsperaBloqueio(suite->Db(), u"tt_ior"_s, trabalhador));
    QSignalSpy fim(trabalhador.data(), &QThread::finished);

    const QPointer<TfrmImpAut> janela = tela;
    tela->close();
    Entrega();
    EXPECT_TRUE(janela.isNull());

    suite->Geral().Rollback();
    ASSERT_TRUE(fim.wait(kSemFim));
    Entrega();
    EXPECT_TRUE(trabalhador.isNull());
    EXPECT_TRUE(Impressos(impressora).isEmpty());
    const QStringList log = TextosDoLog(pastaLog + kLogThread);
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.mid(log.size() - 2), (QStringList{u"Execute 2"_s, u"Destroy THREAD"_s}));
    EXPECT_EQ(log.count(u"Imprime DAV 1"_s), 1);
    EXPECT_EQ(TextosDoLog(pastaLog + kLogJanela).mid(6),
              (QStringList{u"FormClose 1"_s, u"Monitoramento 1"_s, u"Monitoramento 2"_s, u"FormClose 2"_s}));
}
