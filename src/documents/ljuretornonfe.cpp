/*
 * Exchanges NF-e correction letters with another program through files in a shared folder.
 * GravaArquivoCorrecao clears the document's old files and writes the request as .erp;
 * LeRetornoCorrecao then polls for the .cce answer and renames it once taken. Both build the file
 * name from the same cnpj, serie and numero, so they must be called with the same values. An
 * answer is parsed line by line, checked against the document asked for and accepted only when a
 * second read finds the same bytes. An unusable answer is logged and thrown, while one that does
 * not turn up gives null. The wait settings are shared by the whole program.
 */
#include "documents/ljuretornonfe.h"
#include "documents/answerwait.h"
#include "documents/ljujsonutil.h"
#include "foundation/ljucaminhos.h"
#include "foundation/ljucrmd5.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljulojaraexception.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDevice>
#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <QStringDecoder>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Holds the one wait setting, created at first use. DefineEspera overwrites it, and a read already
// under way keeps the copy it took at its start.
TRetornoNFE::Espera &espera()
{
    static TRetornoNFE::Espera atual;
    return atual;
}

// The exchange folder on this machine, with its trailing separator.
QString pastaLocal(const QString &pasta) { return IncluiBarraFinal(MapStoredPath(pasta.trimmed())); }

QString nomeVisivel(const QString &caminho) { return QDir::toNativeSeparators(caminho); }

// Reads the error left by the last operation on the file, so it has to be called right after the
// failure and on the same object.
QString falhaArquivo(const QFileDevice &arquivo)
{
    switch (arquivo.error()) {
    case QFileDevice::PermissionsError:
        return u"sem permissão de acesso"_s;
    case QFileDevice::ResourceError:
        return u"falta espaço ou outro recurso do sistema"_s;
    case QFileDevice::WriteError:
        return u"falha na gravação"_s;
    case QFileDevice::OpenError:
        return u"o arquivo não pôde ser aberto"_s;
    default:
        return u"falha de acesso ao arquivo"_s;
    }
}

// Waits the interval with the windows painting: user input waits too, unless an AnswerWait
// shows the wait (it may be given up: false).
bool aguarda(int ms)
{
    if (AnswerWait *espera = AnswerWait::Current())
        return espera->Wait(ms);
    QEventLoop laco;
    QTimer::singleShot(qMax(0, ms), &laco, &QEventLoop::quit);
    // User input is held back so that the user cannot start another action while this one is still
    // waiting; painting and timers go on.
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

// The answer's tags and the fields they fill; "<xmotivo>" is the reason, handled apart.
const std::pair<QLatin1StringView, QString TRetornoStatusNFE::*> kCampos[] = {
    {"<versao>"_L1, &TRetornoStatusNFE::Versao},     {"<cnpj>"_L1, &TRetornoStatusNFE::CNPJ},
    {"<serie>"_L1, &TRetornoStatusNFE::Serie},       {"<nnf>"_L1, &TRetornoStatusNFE::NNF},
    {"<cstat>"_L1, &TRetornoStatusNFE::CStat},       {"<dataemissao>"_L1, &TRetornoStatusNFE::Data},
    {"<data>"_L1, &TRetornoStatusNFE::Data},         {"<nprot>"_L1, &TRetornoStatusNFE::NProt},
    {"<chnfe>"_L1, &TRetornoStatusNFE::ChNFe},
};

// The answer's lines read into their fields.
TRetornoStatusNFE leLinhas(const QString &texto)
{
    // Each line is a tag followed by its value up to the line end, with no closing tag: "<serie>1"
    // gives the tag "<serie>" and the value "1". Tags are compared exactly, in lower case, and
    // unknown ones are ignored. When a field comes twice the last one wins, which also holds for
    // "<dataemissao>" and "<data>", since both fill Data.
    TRetornoStatusNFE r;
    QString motivo;
    for (QString linha : texto.split(u'\n')) {
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        if (!linha.contains(u'<') || !linha.contains(u'>')) {
            // The pieces are joined as they stand, with no blank or line break between them.
            motivo += linha;   // a line without a tag continues the reason
            continue;
        }
        const QString tag = linha.left(linha.indexOf(u'>') + 1);
        const QString valor = linha.mid(tag.size()).trimmed();
        if (tag == "<xmotivo>"_L1)
            motivo = valor;
        for (const auto &[nome, campo] : kCampos) {
            if (tag == nome)
                r.*campo = valor;
        }
    }
    r.XMotivo = motivo;
    return r;
}

bool somenteDigitos(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (const QChar c : t) {
        // isDigit also accepts the digits of other scripts, hence the limit to ASCII.
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    return true;
}

// Two keys alike: as numbers when both are digits only, else as trimmed texts.
bool mesmoValor(const QString &a, const QString &b)
{
    const QString ta = a.trimmed(), tb = b.trimmed();
    if (somenteDigitos(ta) && somenteDigitos(tb)) {
        // Comparing without leading zeros rather than converting avoids any overflow on long keys.
        // "001" and "1" are alike; the loop stops before the last character, so "000" becomes "0"
        // and not an empty text.
        auto semZeros = [](const QString &t) {
            qsizetype i = 0;
            while (i < t.size() - 1 && t.at(i) == u'0')
                ++i;
            return t.mid(i);
        };
        return semZeros(ta) == semZeros(tb);
    }
    return ta == tb;
}

// Strips the punctuation of a formatted number, so that "12.345/0001-9" and "1234500019" compare
// as equal.
QString digitos(const QString &t)
{
    QString d;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9')
            d += c;
    }
    return d;
}

// What makes the answer unusable, or empty when it is sound.
QString falhaResposta(const QByteArray &bytes, const TRetornoNFE::Documento &doc, TRetornoStatusNFE &r)
{
    // (a last line without its line end is read as it is: the NF-e program may leave it out;
    // the file is then taken only when it stays the same for a whole interval)
    if (bytes.isEmpty())
        return u"o arquivo está vazio"_s;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString texto = decoder(bytes);
    if (decoder.hasError())
        return u"o conteúdo não é texto UTF-8 válido"_s;
    // The fields are filled before the checks, so r holds data even when a failure is returned;
    // the result counts only with an empty return.
    r = leLinhas(texto);
    if (r.CStat.isEmpty())
        return u"falta o status (<cstat>)"_s;
    bool ok = false;
    const int status = r.CStat.toInt(&ok);
    if (!ok)
        return u"o status \"%1\" (<cstat>) não é um número inteiro"_s.arg(r.CStat);
    auto outro = [](const QString &tag, const QString &lido, const QString &pedido) {
        return u"o retorno é de outro documento: %1 \"%2\" em vez de \"%3\""_s.arg(tag, lido, pedido);
    };
    // Each key is compared only when both the caller and the answer give it. A blank field in doc
    // switches its check off, and an answer that omits a key is not refused for that.
    if (!doc.cnpj.trimmed().isEmpty() && !r.CNPJ.isEmpty() && !mesmoValor(digitos(r.CNPJ), digitos(doc.cnpj)))
        return outro(u"<cnpj>"_s, r.CNPJ, doc.cnpj.trimmed());
    if (!doc.serie.trimmed().isEmpty() && !r.Serie.isEmpty() && !mesmoValor(r.Serie, doc.serie))
        return outro(u"<serie>"_s, r.Serie, doc.serie.trimmed());
    if (!doc.numero.trimmed().isEmpty() && !r.NNF.isEmpty() && !mesmoValor(r.NNF, doc.numero))
        return outro(u"<nnf>"_s, r.NNF, doc.numero.trimmed());
    // Protocol and date are demanded only of an accepted letter; with any other status the answer
    // is sound without them, and the caller gets the status and the reason.
    if (status == TRetornoStatusNFE::kAceita) {
        if (r.NProt.isEmpty())
            return u"a carta consta como aceita, mas falta o protocolo (<nprot>)"_s;
        if (!TRetornoStatusNFE::ProtocoloValido(r.NProt))
            return u"a carta consta como aceita, mas o protocolo \"%1\" (<nprot>) não tem %2 dígitos"_s.arg(r.NProt)
                .arg(TRetornoStatusNFE::kDigitosProtocolo);
        if (!TRetornoNFE::DataRetorno(r.Data).isValid())
            return u"a carta consta como aceita, mas a data \"%1\" não é uma data válida"_s.arg(r.Data);
    }
    return QString();
}

// Does not return, so code after a call can rely on the failure having ended the read. The same
// message goes to the log and to the exception.
[[noreturn]] void rejeita(const QString &caminho, const QString &falha)
{
    const QString mensagem = u"Arquivo de retorno da NF-e %1 rejeitado: %2."_s.arg(nomeVisivel(caminho), falha);
    GravaLog(mensagem, true);
    throw TLojaraException(mensagem);
}

} // namespace

void TRetornoNFE::DefineEspera(const Espera &nova) { espera() = nova; }

const TRetornoNFE::Espera &TRetornoNFE::EsperaAtual() { return espera(); }

void TRetornoNFE::ValidaPasta(const QString &pasta)
{
    if (pasta.trimmed().isEmpty())
        throw TLojaraException(u"TRetornoNFE: Caminho de integração com NF-e (PATNFE) não informado!"_s);
    if (!QDir(pastaLocal(pasta)).exists())
        throw TLojaraException(
            u"TRetornoNFE: Caminho de integração com NF-e (PATNFE) não existe (ou não pode ser acessado)!"_s);
}

// The parts have fixed widths: serie "1" and numero "123" end the name with 001 and 000000123. The
// values are used as passed, untrimmed.
QString TRetornoNFE::NomeArquivo(const QString &cnpj, const QString &serie, const QString &numero)
{
    return u"cc"_s + PreencheEsquerda(cnpj, u'0', 14) + PreencheEsquerda(serie, u'0', 3)
           + PreencheEsquerda(numero, u'0', 9);
}

// An old .cce would be taken for the answer to the new request, and an old .cce.ok would block the
// later rename, since QFile::rename does not overwrite. A file that cannot be removed stops the
// sending before anything is written.
void TRetornoNFE::ApagaArquivos(const QString &base)
{
    for (const char *extensao : {".erp", ".cce", ".cce.ok", ".ok", ".erro"}) {
        const QString caminho = base + QLatin1String(extensao);
        if (QFile::exists(caminho) && !QFile::remove(caminho))
            throw TLojaraException(u"Não foi possível apagar o arquivo %1."_s.arg(nomeVisivel(caminho)));
    }
}

void TRetornoNFE::GravaArquivoCorrecao(const QString &cnpj, const QString &serie, bool sefaz, const QString &texto,
                                       const QString &pasta, const QString &numero)
{
    ValidaPasta(pasta);
    const QString base = pastaLocal(pasta) + NomeArquivo(cnpj, serie, numero);
    ApagaArquivos(base);

    QByteArray conteudo;
    // Builds the content as bytes because the encodings differ: the keys go through
    // SingleByteText, the correction text is UTF-8.
    auto linha = [&conteudo](const QByteArray &l) { conteudo += l + "\r\n"; };
    linha("<versao>1.00");
    linha("<cnpj>" + SingleByteText(cnpj.trimmed()));
    linha("<serie>" + SingleByteText(serie.trimmed()));
    linha("<nnf>" + SingleByteText(numero.trimmed()));
    linha("<xcorrecao>" + texto.toUtf8().trimmed());
    linha(sefaz ? "<idsre>0" : "<idsre>1");

    // QSaveFile writes to a temporary file and puts it in place at commit, so the program watching
    // the folder cannot pick up a half-written request. If open, write or commit fails, no .erp
    // appears.
    QSaveFile arquivo(base + u".erp"_s);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() || !arquivo.commit())
        throw TLojaraException(u"Não foi possível gravar o arquivo %1: %2."_s.arg(nomeVisivel(arquivo.fileName()),
                                                                                  falhaArquivo(arquivo)));
}

std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeRetornoCorrecao(const QString &cnpj, const QString &serie,
                                                                  const QString &pasta, const QString &numero)
{
    ValidaPasta(pasta);
    const QString resposta = pastaLocal(pasta) + NomeArquivo(cnpj, serie, numero) + u".cce"_s;
    auto retorno = LeArquivoRetorno(resposta, Documento{cnpj, serie, numero});
    // Reached only when the read did not throw, so a rejected answer stays under its name. Without
    // an answer there is nothing to rename. The result is not checked: a .cce left behind is
    // removed by the next GravaArquivoCorrecao for this document.
    QFile::rename(resposta, resposta + u".ok"_s);
    return retorno;
}

namespace {

// One read of the answer: its bytes, or the reason it could not be read.
struct Leitura {
    QByteArray bytes;
    QString falha;
};

Leitura le(const QString &caminho)
{
    QFile arquivo(caminho);
    Leitura l;
    // The size is tested before reading so that a huge file is not loaded into memory. It is
    // rejected at once, whereas a failed open is only reported in falha and may be tried again.
    if (arquivo.size() > TRetornoNFE::kLimiteArquivo)
        rejeita(caminho, u"o arquivo passa do limite de %1 MB"_s.arg(TRetornoNFE::kLimiteArquivo / (1024 * 1024)));
    if (arquivo.open(QIODevice::ReadOnly))
        l.bytes = arquivo.readAll();
    else
        l.falha = u"o arquivo não pôde ser lido ("_s + falhaArquivo(arquivo) + u')';
    return l;
}

} // namespace

// Polls up to e.testes times, waiting before each look. A sound answer is confirmed by a second
// read and returned. A bad one is given time to be completed and is rejected when two tests in a
// row read the same bytes, or when the last test still fails. A wait given up ends in
// EEsperaInterrompida, and no file at the last test gives null.
std::unique_ptr<TRetornoStatusNFE> TRetornoNFE::LeArquivoRetorno(const QString &caminho, const Documento &documento)
{
    const Espera e = espera();   // a copy: the hook may define another wait
    if (AnswerWait *observador = AnswerWait::Current())
        observador->Begin(kAguardaProgramaNFe);
    bool lidoAntes = false;
    QByteArray anterior;
    QString falha;   // what failed at the last test that found the file
    for (int teste = 1; teste <= e.testes; ++teste) {
        bool segue = aguarda(e.intervaloMs);
        if (e.antesDoTeste)
            e.antesDoTeste(teste);
        // given up now, the file is still looked at once: an answer there counts
        if (const AnswerWait *observador = AnswerWait::Current(); observador && observador->GivenUp())
            segue = false;
        // Cleared at each test, so only the last one decides after the loop: a file that was bad
        // at test 3 but is gone at the end counts as no answer.
        falha.clear();
        if (!QFile::exists(caminho)) {
            if (!segue)
                throw EEsperaInterrompida();
            // The tests must be consecutive: a bad file that disappears and comes back starts its
            // count anew.
            lidoAntes = false;
            continue;
        }
        Leitura l = le(caminho);
        // A new object for each test keeps fields of an earlier, partial read from lingering in
        // the result.
        auto r = std::make_unique<TRetornoStatusNFE>();
        if (l.falha.isEmpty())
            l.falha = falhaResposta(l.bytes, documento, *r);
        if (l.falha.isEmpty()) {
            // a sound file is taken when a second read a moment later finds it the same; one
            // whose last line has no line end may still be growing: a whole interval later
            aguarda(l.bytes.endsWith('\n') ? e.confirmacaoMs : e.intervaloMs);
            if (e.antesDaConfirmacao)
                e.antesDaConfirmacao(teste);
            // If the file has gone meanwhile, the empty Leitura carries no failure but cannot
            // match either, since a sound first read is never empty.
            const Leitura confirmacao = QFile::exists(caminho) ? le(caminho) : Leitura{};
            // Identical bytes mean that r, parsed from the first read, also describes the file as
            // it is now.
            if (confirmacao.falha.isEmpty() && confirmacao.bytes == l.bytes)
                return r;
            // still being written: read again at the next test
            falha = u"o arquivo mudou entre duas leituras"_s;
            lidoAntes = false;
        } else {
            // A file growing between tests differs each time and is left alone; one that is cut
            // off at test 2 and unchanged at test 3 is rejected there. A file that cannot be
            // opened has empty bytes both times, so it too is rejected at the second test in a
            // row.
            if (segue && lidoAntes && l.bytes == anterior)
                rejeita(caminho, l.falha);
            falha = l.falha;
            lidoAntes = true;
            anterior = l.bytes;
        }
        // The exception lets the caller tell a wait that was given up from one that ran out, which
        // returns null.
        if (!segue)
            throw EEsperaInterrompida();
    }
    // Covers what the loop left open: a bad content seen for the first time at the last test, or a
    // file that was still changing then.
    if (!falha.isEmpty())
        rejeita(caminho, falha);
    return nullptr;
}

// The time of day is dropped. A blank or unreadable text gives an invalid QDate, which
// falhaResposta relies on to refuse an accepted letter without a proper date.
QDate TRetornoNFE::DataRetorno(const QString &texto) { return TJSONUtil::TextoParaDataHora(texto).date(); }
