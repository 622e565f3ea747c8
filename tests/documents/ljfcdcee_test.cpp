// The NF-e correction letters of the sale-document maintenance against the real server, a stub
// of the branch middleware and a folder standing for the NF-e program's share: "Inclui" refused
// for a document that is not an authorised NF-e; the dialog's text cleaned, counted and checked
// before anything is sent; every failure of the middleware shown with nothing recorded and the
// dialog kept; a letter sent recorded with its protocol and date in a transaction of its own,
// also when the print fails; a letter that cannot be recorded shown and logged, never sent
// again; the NF-e program's answer; the wait for an answer shown and given up; "Imprimir Carta".
#include "ambiente_documentos.h"
#include "programanfe.h"
#include "support/httpstub.h"
#include "tela_nota.h"

#include "documents/ljfcdcee.h"
#include "lookups/ljflcnot.h"
#include "platform/widgets/dbgrid.h"
#include "support/screenshot.h"

#include <QTest>
#include <QTimer>

#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QFile>
#include <QIODevice>
#include <QLabel>
#include <QObject>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kLogin = "/middleware/rest/TConexaoAPI/ConectaMiddleware";
const QByteArray kCarta = "/middleware/rest/TNFeAPI/CartaCorrecao";
const QByteArray kImprime = "/middleware/rest/TNFeAPI/ImprimeEventoNFe";
const QByteArray kSessao = R"({"result":{"SessaoID":77}})";
const QByteArray kAceita = R"({"result":{"controle":{"err":false,"cod":"1","msg":"Evento registrado"},)"
                           R"("conteudo":{"str":"135260000123456","date":"21/03/2026 09:30:15"}}})";
const QByteArray kImpressa = R"({"result":{"controle":{"err":false,"cod":"1","msg":"OK"}}})";
const QString kMotivo = u"Não foi possível corrigir a NF-e no SEFAZ.\r\nMotivo: "_s;
const QString kSucesso = u"Operação realizada com sucesso."_s;

} // namespace

class CartaCorrecaoTest : public TelaNota {
protected:
    static void SetUpTestSuite()
    {
        AbreSuite(u"carta_correcao_tela"_s);
        suite->Exec(uR"(UPDATE td_fil SET ip_middle = '127.0.0.1', patnfe = '\\SERVIDOR\NFE\MATRIZ' WHERE codfil = '001';
            INSERT INTO td_ser (codser, desser, serati, modnot, serext) VALUES ('N ', 'NFC-E', 'T', '65', 'N');
            INSERT INTO tt_ven (codfil, sequen, numecf, codser, numnot, cnt_ro, filusu, codusu, filven, codven, filpgt,
                                codpgt, filcli, codcli, codnat, codctr, flgnfe, modnot)
            VALUES ('001', '      7801', '078', 'N ', '  7801', 1, '001', '     2', '001', '     3', '001', '  1',
                    '001', '   302', 5102, '1', '1', '65');)"_s);
    }
    static void TearDownTestSuite() { FechaSuite(); }
    void SetUp() override
    {
        TelaNota::SetUp();
        suite->Exec(u"UPDATE td_fil SET porta_middle = %1 WHERE codfil = '001'"_s.arg(stub.Port()));
        Canal(u"0"_s);
    }
    // The messaging of the installation: "0" middleware, "1" NF-e program (read when the screen opens).
    static void Canal(const QString &sisdfe) { suite->Exec(u"UPDATE tt_cfg SET sisdfe = '%1'"_s.arg(sisdfe)); }

    // "Inclui" on the letters' tab; the dialog, while shown, is handed to the test.
    void Inclui(const std::function<void(TfrmCartaCorrecao &)> &acao)
    {
        aoMostrar = [&](QDialog &d) {
            auto *dialogo = qobject_cast<TfrmCartaCorrecao *>(&d);
            ASSERT_NE(dialogo, nullptr);
            acao(*dialogo);
        };
        W<QPushButton>("btIncluiCarta")->click();
        aoMostrar = nullptr;
    }
    static void Texto(TfrmCartaCorrecao &d, const QString &texto)
    {
        d.findChild<QPlainTextEdit *>(u"mmTEXTOC"_s)->setPlainText(texto);
    }
    // "O&K" with the answer to the question; whether the dialog closed as sent.
    bool Envia(TfrmCartaCorrecao &d, int resposta = mb::IDYES)
    {
        respostas.Queue(resposta);
        d.findChild<QPushButton *>(u"btOk"_s)->click();
        return d.result() == QDialog::Accepted;
    }
    // The letters of the NF-e 3001 as another station reads them.
    static QStringList Cartas()
    {
        Query q(&suite->Db());
        q.SQL().SetText(u"SELECT sequen, indemi, textoc, protoc, to_char(datreg, 'DD/MM/YYYY HH24:MI:SS') AS datreg, "
                        "datinc IS NOT NULL AS datinc FROM tt_cee WHERE filven = '001' AND seqven = '      3001' "
                        "AND sequen <> '       901' ORDER BY sequen"_s);
        q.Open();
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next())
            linhas << q.FieldByName(u"indemi"_s).AsString() + u'|' + q.FieldByName(u"textoc"_s).AsString() + u'|'
                          + q.FieldByName(u"protoc"_s).AsString() + u'|' + q.FieldByName(u"datreg"_s).AsString() + u'|'
                          + (q.FieldByName(u"sequen"_s).AsString().trimmed().isEmpty() ? u"sem número"_s : u"numerada"_s);
        return linhas;
    }
    void AbreNFe()
    {
        Abre();
        Carrega(u"001"_s, u"1 "_s, u"3001"_s);
        ASSERT_EQ(Documento(), u"3001"_s);
    }

    AmbienteDocumentos ambiente;
    HttpStub stub;
    Compartilhamento share{ambiente, u"\\\\SERVIDOR\\NFE\\MATRIZ"_s};
};

TEST_F(CartaCorrecaoTest, IncluiOnlyForAnAuthorisedNFe)
{
    Abre();
    const struct {
        const char *ecf, *serie, *nota;
        QString texto;
    } casos[] = {
        {"078", "N ", "7801", u"Inclusão não permitida.\r\nMotivo: modelo da Nota não definido com NF-e."_s},
        {"002", "1 ", "3002", QString()},   // counter 30, authorised
        {"001", "2 ", "3007", u"Inclusão não permitida.\r\nMotivo: modelo da Nota não definido com NF-e."_s},
        {"001", "1 ", "3005", u"Inclusão não permitida.\r\nMotivo: necessário que NF-e esteja autorizada."_s},
    };
    for (const auto &c : casos) {
        aoMostrar = [&](QDialog &) {
            ASSERT_TRUE(dmNF->qr_DinLocalizaNF().Locate(u"CNT_RO"_s, 30));
            QTest::keyClick(nf->Grade(), Qt::Key_F12);
        };
        Carrega(QString::fromLatin1(c.ecf), QString::fromLatin1(c.serie), QString::fromLatin1(c.nota));
        ASSERT_EQ(Documento(), QString::fromLatin1(c.nota));
        respostas.Clear();
        dialogos.clear();
        aoMostrar = nullptr;
        W<QPushButton>("btIncluiCarta")->click();
        if (c.texto.isEmpty()) {
            EXPECT_EQ(dialogos, QStringList{u"frmCartaCorrecao"_s}) << c.nota;
            EXPECT_TRUE(respostas.Texts().isEmpty()) << c.nota;
        } else {
            EXPECT_TRUE(dialogos.isEmpty()) << c.nota;
            EXPECT_EQ(respostas.Texts(), QStringList{c.texto});
            EXPECT_EQ(respostas.Shown().value(0).caption, u"Aviso"_s);
        }
    }
}

TEST_F(CartaCorrecaoTest, TheTextIsCleanedCountedAndCheckedBeforeSending)
{
    AbreNFe();
    Inclui([&](TfrmCartaCorrecao &d) {
        auto *contador = d.findChild<QLabel *>(u"lblChar"_s);
        EXPECT_FALSE(d.findChild<QWidget *>(u"rgSEFAZ"_s)->isVisible());   // the middleware's channel
        EXPECT_FALSE(contador->isVisible());
        // empty: refused
        EXPECT_FALSE(Envia(d));
        EXPECT_EQ(respostas.Texts(), QStringList{u"Justifique a correção!"_s});
        // 14 visible characters among blanks: refused after cleaning
        respostas.Clear();
        Texto(d, u"Curto"_s);
        EXPECT_TRUE(contador->isVisible());
        EXPECT_EQ(contador->text(), u"Caracteres = 5"_s);
        EXPECT_EQ(contador->palette().color(QPalette::WindowText).rgb(), QColor(Qt::red).rgb());
        Texto(d, u"   Curto demais.   "_s);
        EXPECT_EQ(contador->text(), u"Caracteres = 19"_s);
        EXPECT_NE(contador->palette().color(QPalette::WindowText).rgb(), QColor(Qt::red).rgb());
        EXPECT_FALSE(Envia(d));
        EXPECT_EQ(respostas.Texts().value(0),
                  u"Justificativa da correção de NF-e precisa ter no mínimo 15 caracteres!"_s);
        // accented letters and a line break: the cleaned text replaces the typed one and is asked for
        respostas.Clear();
        Texto(d, u"Correção do endereço:\nnúmero 250, Ñandú Ò"_s);
        EXPECT_NE(contador->palette().color(QPalette::WindowText).rgb(), QColor(Qt::red).rgb());
        EXPECT_FALSE(Envia(d, mb::IDNO));
        EXPECT_EQ(respostas.Texts(), QStringList{u"Deseja enviar a carta de correção?"_s});
        EXPECT_EQ(respostas.Shown().value(0).caption, u"Pergunta"_s);
        EXPECT_EQ(d.findChild<QPlainTextEdit *>(u"mmTEXTOC"_s)->toPlainText(),
                  u"Correcao do endereco:numero 250, Nandu Ò"_s);
        SalvaTela(&d, u"frmCartaCorrecao"_s);
        // "&Desfaz" with a text asks before leaving
        respostas.Clear();
        respostas.Queue(mb::IDNO);
        d.findChild<QPushButton *>(u"btDesfaz"_s)->click();
        EXPECT_EQ(respostas.Texts(), QStringList{u"Deseja abandonar alterações?"_s});
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_TRUE(stub.Requests().isEmpty());
    EXPECT_TRUE(Cartas().isEmpty());
    // the letter row the dialog appended is gone with it
    EXPECT_EQ(dm->qrCartaConsulta->State(), DataSetState::Browse);
    EXPECT_EQ(dm->qrCartaConsulta->RecordCount(), 1);
}

TEST_F(CartaCorrecaoTest, FailuresOfTheMiddlewareShowTheirTextAndRecordNothing)
{
    using K = HttpStub::Answer::Kind;
    // long enough for a loaded machine's stub to answer: one late answer would shift the rest
    ambiente.Configura(kConfigTempoLimiteMiddleware, u"4"_s);
    AbreNFe();
    stub.Script(kLogin, HttpStub::Answer::Json(kSessao));
    const struct {
        const char *nome;
        HttpStub::Answer resposta;
        bool recusa;           // the connection is refused
        const char *trecho;    // part of the message after the prefix
    } casos[] = {
        {"erro do middleware",
         HttpStub::Answer::Json(R"({"result":{"controle":{"err":true,"cod":"3","msg":"Rejeição 573: Duplicidade"}}})"),
         false, "Rejeição 573: Duplicidade"},
        {"resposta que não é JSON", HttpStub::Answer::Json("Service Unavailable"), false,
         "Retorno não é um JSON válido."},
        {"sem resposta", HttpStub::Answer::Of(K::Stall), false, "não respondeu"},
        {"sucesso sem protocolo",
         HttpStub::Answer::Json(R"({"result":{"controle":{"err":false,"cod":"1","msg":"OK"},)"
                                R"("conteudo":{"date":"21/03/2026 09:30:15"}}})"),
         false, "O Lojara Middleware respondeu sucesso, mas sem o protocolo do evento"},
        {"conexão recusada", HttpStub::Answer(), true, "Erro ao"},
    };
    // the answers of the middleware in the cases' order (the last one repeats)
    for (const auto &c : casos)
        if (!c.recusa)
            stub.Script(kCarta, c.resposta);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.recusa)
            stub.Refuse();
        Inclui([&](TfrmCartaCorrecao &d) {
            Texto(d, u"Correção do complemento do endereço"_s);
            EXPECT_FALSE(Envia(d));
            const QStringList mostrado = respostas.Texts();
            ASSERT_EQ(mostrado.size(), 2) << mostrado.join(u" | "_s).toStdString();
            EXPECT_TRUE(mostrado.at(1).startsWith(kMotivo)) << mostrado.at(1).toStdString();
            EXPECT_TRUE(mostrado.at(1).contains(QString::fromUtf8(c.trecho))) << mostrado.at(1).toStdString();
            EXPECT_EQ(respostas.Shown().value(1).caption, u"Aviso"_s);
            EXPECT_NE(d.result(), QDialog::Accepted);   // the dialog stays for another try
            respostas.Clear();
        });
        EXPECT_TRUE(Cartas().isEmpty());
    }
}

TEST_F(CartaCorrecaoTest, ALetterSentIsRecordedAndItsEventPrinted)
{
    AbreNFe();
    stub.Script(kLogin, HttpStub::Answer::Json(kSessao));
    stub.Script(kCarta, HttpStub::Answer::Json(kAceita));
    // the event prints: the first letter's, the second's (failing), two reprints (the second failing)
    stub.Script(kImprime, HttpStub::Answer::Json(kImpressa));
    stub.Script(kImprime,
                HttpStub::Answer::Json(R"({"result":{"controle":{"err":true,"cod":"3","msg":"Impressora desligada"}}})"));
    stub.Script(kImprime, HttpStub::Answer::Json(kImpressa));
    stub.Script(kImprime, HttpStub::Answer::Json(R"({"result":{"controle":{"err":true,"cod":"3","msg":"Sem papel"}}})"));
    bool enviada = false;
    Inclui([&](TfrmCartaCorrecao &d) {
        Texto(d, u"Correção da placa do veículo: FRT2B45"_s);
        enviada = Envia(d);
    });
    EXPECT_TRUE(enviada);
    EXPECT_EQ(respostas.Texts(), (QStringList{u"Deseja enviar a carta de correção?"_s, kSucesso}));
    EXPECT_EQ(Cartas(), QStringList{u"S|Correcao da placa do veiculo: FRT2B45|135260000123456|21/03/2026 09:30:15|numerada"_s});
    const QByteArray pedido = stub.RequestsTo(kImprime).value(0).body;
    EXPECT_TRUE(pedido.contains(R"("ProtocoloEvento":"135260000123456")")) << pedido.toStdString();
    // the letters' tab shows it
    EXPECT_EQ(dm->qrCartaConsulta->RecordCount(), 2);

    // a print that fails after a letter was sent: the letter stays, the text says so
    respostas.Clear();
    Inclui([&](TfrmCartaCorrecao &d) {
        Texto(d, u"Correção do número do pedido: 7782"_s);
        enviada = Envia(d);
    });
    EXPECT_TRUE(enviada);
    EXPECT_EQ(respostas.Texts().value(1),
              u"Operação realizada com sucesso, mas ocorreu um erro ao tentar realizar a impressão.\r\n\r\nErro: "
              "Impressora desligada\r\n\r\nTente utilizar a opção de reimpressão ou entre em contato com o suporte técnico."_s);
    EXPECT_EQ(Cartas().size(), 2);

    // "Imprimir Carta" prints the selected letter's event again
    respostas.Clear();
    ASSERT_TRUE(dm->qrCartaConsulta->Locate(u"PROTOC"_s, u"135260000123456"_s));
    const int antes = stub.RequestsTo(kImprime).size();
    W<QPushButton>("btImprimeCarta")->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Impressão realizada com sucesso."_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Informação"_s);
    EXPECT_EQ(stub.RequestsTo(kImprime).size(), antes + 1);
    respostas.Clear();
    W<QPushButton>("btImprimeCarta")->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Não foi possível imprimir a Carta de Correção.\r\nMotivo: Sem papel"_s});
    EXPECT_EQ(respostas.Shown().value(0).caption, u"Erro"_s);
}

// A letter the tax authority accepted and the database refuses: its protocol, date and text are
// shown and kept in the dated log; the dialog closes, so the letter is not sent a second time.
TEST_F(CartaCorrecaoTest, ALetterThatCannotBeRecordedIsShownAndLogged)
{
    suite->Exec(uR"(CREATE FUNCTION tw_recusa_carta() RETURNS trigger LANGUAGE plpgsql AS
                    $$ BEGIN RAISE EXCEPTION 'Tabela de cartas em manutenção'; END $$;
                    CREATE TRIGGER tw_recusa_carta BEFORE INSERT ON tt_cee FOR EACH ROW EXECUTE FUNCTION tw_recusa_carta();)"_s);
    AbreNFe();
    const QStringList antes = Cartas();
    stub.Script(kLogin, HttpStub::Answer::Json(kSessao));
    stub.Script(kCarta, HttpStub::Answer::Json(kAceita));
    bool enviada = false;
    Inclui([&](TfrmCartaCorrecao &d) {
        Texto(d, u"Correção do bairro: SANTA IFIGÊNIA"_s);
        enviada = Envia(d);
    });
    suite->Exec(u"DROP TRIGGER tw_recusa_carta ON tt_cee; DROP FUNCTION tw_recusa_carta();"_s);
    EXPECT_TRUE(enviada);
    ASSERT_EQ(respostas.Texts().size(), 2) << respostas.Texts().join(u" | "_s).toStdString();
    const QString mensagem = respostas.Texts().at(1);
    EXPECT_TRUE(mensagem.startsWith(u"Erro ao efetuar operação!\r\nTabela de cartas em manutenção"_s)) << mensagem.toStdString();
    for (const QString &t : {u"Protocolo: 135260000123456"_s, u"Data: 21/03/2026 09:30:15"_s,
                             u"Texto: Correcao do bairro: SANTA IFIGENIA"_s})
        EXPECT_TRUE(mensagem.contains(t)) << t.toStdString();
    EXPECT_EQ(respostas.Shown().value(1).caption, u"Erro"_s);
    EXPECT_TRUE(ambiente.Log().contains(u"Protocolo: 135260000123456"_s)) << ambiente.Log().toStdString();
    EXPECT_EQ(Cartas(), antes);
    EXPECT_EQ(stub.RequestsTo(kCarta).size(), 1);
    EXPECT_TRUE(stub.RequestsTo(kImprime).isEmpty());
    EXPECT_EQ(dm->qrCartaConsulta->RecordCount(), antes.size() + 1);   // the demo's letter as well
}

TEST_F(CartaCorrecaoTest, TheNFeProgramsAcceptanceRecordsTheLetterAndPrintsNothing)
{
    Canal(u"1"_s);
    AbreNFe();
    ProgramaNFe programa;
    programa.Responde(1, share.Arquivo(u"cc12345678000190001000003001.cce"_s),
                      "<versao>1.00\r\n<cnpj>12345678000190\r\n<serie>1\r\n<nnf>3001\r\n<cstat>2\r\n"
                      "<data>22/03/2026 10:00:00\r\n<nprot>135260000654321\r\n<xmotivo>Evento registrado\r\n");
    bool enviada = false;
    Inclui([&](TfrmCartaCorrecao &d) {
        EXPECT_TRUE(d.ProgramaNFe());
        EXPECT_TRUE(d.findChild<QWidget *>(u"rgSEFAZ"_s)->isVisible());
        d.findChild<QRadioButton *>(u"rgSEFAZ_1"_s)->setChecked(true);   // Receita Federal
        Texto(d, u"Correção da espécie dos volumes: CAIXA"_s);
        enviada = Envia(d);
    });
    EXPECT_TRUE(enviada);
    EXPECT_EQ(respostas.Texts(), (QStringList{u"Deseja enviar a carta de correção?"_s, kSucesso}));
    EXPECT_EQ(Cartas().value(Cartas().size() - 1),
              u"R|Correcao da especie dos volumes: CAIXA|135260000654321|22/03/2026 00:00:00|numerada"_s);
    QFile pedido(share.Arquivo(u"cc12345678000190001000003001.erp"_s));
    ASSERT_TRUE(pedido.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pedido.readAll().contains("<idsre>1"));
    EXPECT_TRUE(stub.Requests().isEmpty());

    // the reprint is not offered for the NF-e program
    respostas.Clear();
    W<QPushButton>("btImprimeCarta")->click();
    EXPECT_EQ(respostas.Texts(), QStringList{u"Opção não disponível para Mensageria Emite NF-e."_s});
    Canal(u"0"_s);
}

// The wait for an answer shows life: the wait cursor, the seconds repainted, "Desistir da espera"
// in place of the other controls. Given up (the button, or Esc), nothing is recorded and the
// user is told the letter may still have gone; an answer there when the user gives up counts.
TEST_F(CartaCorrecaoTest, TheWaitForAnAnswerShowsItsSecondsAndMayBeGivenUp)
{
    const QString interrompida = u"A espera pelo retorno foi interrompida e a carta de correção não foi registrada.\r\n"
                                 "Ela pode ter sido transmitida mesmo assim: confira a situação da NF-e antes de "
                                 "enviá-la de novo."_s;
    // what the dialog showed while it waited
    struct Visto {
        QStringList textos;
        bool cursor = true;
        bool controlesDesligados = true;
    };
    const auto observa = [](TfrmCartaCorrecao &d, Visto &v) {
        const QString texto = d.findChild<QLabel *>(u"lbEspera"_s)->text();
        if (v.textos.value(v.textos.size() - 1) != texto)
            v.textos << texto;
        v.cursor = v.cursor && QApplication::overrideCursor()
                   && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        for (const char *nome : {"btOk", "btDesfaz", "mmTEXTOC"})
            v.controlesDesligados = v.controlesDesligados && !d.findChild<QWidget *>(QLatin1String(nome))->isEnabled();
        v.controlesDesligados = v.controlesDesligados && d.findChild<QWidget *>(u"btDesistir"_s)->isVisible();
    };

    // the middleware does not answer: the seconds go by until the user gives up
    ambiente.Configura(kConfigTempoLimiteMiddleware, u"120"_s);
    AbreNFe();
    const QStringList antes = Cartas();
    stub.Script(kLogin, HttpStub::Answer::Json(kSessao));
    stub.Script(kCarta, HttpStub::Answer::Of(HttpStub::Answer::Kind::Stall));
    Visto middleware;
    Inclui([&](TfrmCartaCorrecao &d) {
        Texto(d, u"Correção do complemento do endereço"_s);
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, &d, [&] {
            if (!d.Aguardando())
                return;
            observa(d, middleware);
            if (middleware.textos.last().endsWith(u"… 1 s"_s)) {
                vigia.stop();
                SalvaTela(&d, u"frmCartaCorrecao_espera"_s);
                QTest::mouseClick(d.findChild<QPushButton *>(u"btDesistir"_s), Qt::LeftButton);
            }
        });
        vigia.start(20);
        EXPECT_FALSE(Envia(d));
        EXPECT_FALSE(d.Aguardando());
        EXPECT_FALSE(d.findChild<QWidget *>(u"lbEspera"_s)->isVisible());
        EXPECT_FALSE(d.findChild<QWidget *>(u"btDesistir"_s)->isVisible());
        EXPECT_TRUE(d.findChild<QWidget *>(u"btOk"_s)->isEnabled());
        EXPECT_TRUE(d.findChild<QWidget *>(u"mmTEXTOC"_s)->isEnabled());
        EXPECT_TRUE(d.isVisible());
    });
    EXPECT_EQ(middleware.textos.value(middleware.textos.size() - 2), u"Aguardando o retorno do Lojara Middleware… 0 s"_s);
    EXPECT_EQ(middleware.textos.value(middleware.textos.size() - 1), u"Aguardando o retorno do Lojara Middleware… 1 s"_s);
    EXPECT_TRUE(middleware.cursor);
    EXPECT_TRUE(middleware.controlesDesligados);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(respostas.Texts(), (QStringList{u"Deseja enviar a carta de correção?"_s, interrompida}));
    EXPECT_EQ(respostas.Shown().value(1).caption, u"Aviso"_s);
    EXPECT_TRUE(ambiente.Log().contains(u"Carta de correção não registrada: espera interrompida pelo usuário."_s));
    EXPECT_EQ(Cartas(), antes);
    EXPECT_EQ(stub.RequestsTo(kCarta).size(), 1);

    // the NF-e program: Esc gives the wait up at the second test, no answer there
    Canal(u"1"_s);
    Carrega(u"001"_s, u"1 "_s, u"3001"_s);
    ASSERT_EQ(Documento(), u"3001"_s);
    const QString resposta = share.Arquivo(u"cc12345678000190001000003001.cce"_s);
    {
        ProgramaNFe programa;
        Visto nfe;
        TfrmCartaCorrecao *dialogo = nullptr;
        programa.Ao(1, [&] { observa(*dialogo, nfe); });
        programa.Ao(2, [&] { QTest::keyClick(dialogo, Qt::Key_Escape); });
        respostas.Clear();
        Inclui([&](TfrmCartaCorrecao &d) {
            dialogo = &d;
            Texto(d, u"Correção da espécie dos volumes: CAIXA"_s);
            EXPECT_FALSE(Envia(d));
            EXPECT_TRUE(d.isVisible());
        });
        EXPECT_EQ(programa.Testes(), 2);
        EXPECT_EQ(nfe.textos, QStringList{u"Aguardando o retorno do programa emissor… 0 s"_s});
        EXPECT_TRUE(nfe.cursor);
        EXPECT_TRUE(nfe.controlesDesligados);
        EXPECT_EQ(respostas.Texts(), (QStringList{u"Deseja enviar a carta de correção?"_s, interrompida}));
        EXPECT_EQ(Cartas(), antes);
        EXPECT_TRUE(QFile::exists(share.Arquivo(u"cc12345678000190001000003001.erp"_s)));
    }
    {
        // the answer came in the very moment the user gave up: it is taken and recorded
        ProgramaNFe programa;
        TfrmCartaCorrecao *dialogo = nullptr;
        programa.Responde(2, resposta,
                          "<versao>1.00\r\n<cnpj>12345678000190\r\n<serie>1\r\n<nnf>3001\r\n<cstat>2\r\n"
                          "<data>22/03/2026 10:00:00\r\n<nprot>135260000654322\r\n<xmotivo>Evento registrado\r\n");
        programa.Ao(2, [&] { QTest::mouseClick(dialogo->findChild<QPushButton *>(u"btDesistir"_s), Qt::LeftButton); });
        respostas.Clear();
        bool enviada = false;
        Inclui([&](TfrmCartaCorrecao &d) {
            dialogo = &d;
            Texto(d, u"Correção da espécie dos volumes: CAIXA"_s);
            enviada = Envia(d);
        });
        EXPECT_TRUE(enviada);
        EXPECT_EQ(respostas.Texts(), (QStringList{u"Deseja enviar a carta de correção?"_s, kSucesso}));
        EXPECT_EQ(Cartas(), antes + QStringList{u"S|Correcao da especie dos volumes: CAIXA|135260000654322|22/03/2026 00:00:00|numerada"_s});
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Canal(u"0"_s);
}
