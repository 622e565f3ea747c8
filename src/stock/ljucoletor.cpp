#include "stock/ljucoletor.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/widgets/waitcursor.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
const QString kNaoDefinido = u"Formato de exportação não definido."_s;
constexpr int kTamanho = 13;

bool ErroBanco(const std::exception &e, const QString &contexto)
{
    if (dynamic_cast<const EDatabaseError *>(&e))
        if (TfrmMsgDBError *f = TfrmMsgDBError::Instancia()) {
            f->TrataExcecao(QApplication::activeWindow(), e, contexto);
            return true;
        }
    return false;
}
} // namespace

QString SQLExportacao(Connection &db, bool &definido)
{
    Query q(&db);
    q.SQL().SetText(u"SELECT OUT.SQLOUT FROM TT_OUT OUT INNER JOIN TT_CFG CFG ON CFG.CODEXP_COLETOR = OUT.CODEXP"
                    " WHERE OUT.CODTAB = 'REF'"_s);
    q.Open();
    const QString sql = q.IsEmpty() ? QString() : q.Fields(0).AsString();
    definido = !sql.trimmed().isEmpty();
    return definido ? sql : kNaoDefinido;
}

ArquivoReferencias MontaArquivoReferencias(Connection &db, const QString &sql)
{
    Query q(&db);
    q.SQL().SetText(sql);
    q.Open();
    ArquivoReferencias a;
    for (q.First(); !q.Eof(); q.Next()) {
        QString v = q.Fields(0).AsString();
        if (v.trimmed().size() != kTamanho) {
            v = v.trimmed().rightJustified(kTamanho, u'0');
            if (v.size() > kTamanho) {
                v.truncate(kTamanho);
                ++a.modificadas;
            }
        }
        a.conteudo += v.toLatin1() + "\r\n";
        ++a.linhas;
    }
    return a;
}

void ExportaReferenciasColetor(Connection &db)
{
    ArquivoReferencias a;
    try {
        bool definido = false;
        const QString sql = SQLExportacao(db, definido);
        if (!definido) {
            ExibeMensagem(sql, u"Erro"_s, TipoMensagem::Erro);
            return;
        }
        WaitCursor espera;
        a = MontaArquivoReferencias(db, sql);
    } catch (const std::exception &e) {
        if (!ErroBanco(e, u"Erro durante a exportação. "_s))
            ExibeMensagem(u"Erro durante a exportação. "_s + ExceptionText(e), u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    QFileDialog dialogo(QApplication::activeWindow(), u"Salvar exportação"_s);
    dialogo.setObjectName(u"SaveDialog"_s);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setNameFilter(u"Arquivos de Texto (*.txt)"_s);
    dialogo.setDefaultSuffix(u"txt"_s);
    if (ExecModal(dialogo) != QDialog::Accepted || dialogo.selectedFiles().value(0).isEmpty())
        return;
    // written whole or not at all: the file another program reads is never half-written
    QSaveFile arquivo(dialogo.selectedFiles().value(0));
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(a.conteudo) != a.conteudo.size() || !arquivo.commit()) {
        ExibeMensagem(u"Erro durante a exportação. "_s + arquivo.errorString(), u"Erro"_s, TipoMensagem::Erro);
        return;
    }
    if (a.modificadas > 0)
        ExibeMensagem(u"Arquivo de exportação gerado, porém com %1 referências modificadas."_s.arg(a.modificadas),
                      u"Aviso"_s, TipoMensagem::Aviso);
    else
        ExibeMensagem(u"Arquivo de exportação gerado com sucesso!"_s, u"Aviso"_s, TipoMensagem::Aviso);
}

// ---- the import

namespace {
const QString kFormato =
    u"Formato incompatível com o tipo de coletor\r\nou dados do arquivo lido estão incorretos\r\n"_s;

bool ligado(const QString &t) { return !t.isEmpty() && QStringLiteral("TtYy").contains(t.at(0)); }

// The characters from position ini to fim (1-based, both included), as far as the line goes.
QString faixa(const QString &linha, int ini, int fim)
{
    if (ini < 1 || fim < ini || ini > linha.size())
        return {};
    return linha.mid(ini - 1, fim - ini + 1);
}

// The n-th field (1-based) of a line split at the delimiter; empty past the last one.
QString campo(QStringView linha, QChar delimitador, int n)
{
    if (n < 1)
        return {};
    qsizetype inicio = 0;
    for (int i = 1; i < n; ++i) {
        inicio = linha.indexOf(delimitador, inicio);
        if (inicio < 0)
            return {};
        ++inicio;
    }
    const qsizetype fim = linha.indexOf(delimitador, inicio);
    return linha.mid(inicio, fim < 0 ? -1 : fim - inicio).toString();
}

// The quantity's text by the layout, as a decimal with a point; empty when it is not one.
QString quantidade(QString q, const LayoutColetor &l)
{
    q = q.trimmed();
    if (l.sepdec.isEmpty() && l.qtddec > 0) {
        static const QRegularExpression inteiro(u"^[0-9]+$"_s);
        if (!inteiro.match(q).hasMatch())
            return {};
        while (q.size() > 1 && q.startsWith(u'0'))
            q.remove(0, 1);
        q = q.rightJustified(l.qtddec + 1, u'0');
        q.insert(q.size() - l.qtddec, u'.');
    }
    if (l.sepdec == u","_s || l.qtddec > 0 || (l.delimi < 0 && l.zeresq))
        q.replace(u',', u'.');
    static const QRegularExpression decimal(u"^[0-9]+(\\.[0-9]+)?$"_s);
    return decimal.match(q).hasMatch() ? q : QString();
}

QString arrayTexto(const QStringList &valores)
{
    QStringList v;
    for (QString s : valores) {
        s.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s);
        v << u"\""_s + s + u"\""_s;
    }
    return u"{"_s + v.join(u',') + u"}"_s;
}
} // namespace

QList<LayoutColetor> LayoutsColetor(Connection &db)
{
    Query q(&db);
    q.SQL().SetText(u"SELECT * FROM TD_COL ORDER BY NOMCOL"_s);
    q.Open();
    QList<LayoutColetor> r;
    for (q.First(); !q.Eof(); q.Next()) {
        LayoutColetor l;
        l.codtab = q.FieldByName(u"CODTAB"_s).AsInteger();
        l.nomcol = q.FieldByName(u"NOMCOL"_s).AsString();
        l.delimi = q.FieldByName(u"DELIMI"_s).IsNull() ? -1 : q.FieldByName(u"DELIMI"_s).AsInteger();
        l.iniref = q.FieldByName(u"INIREF"_s).AsInteger();
        l.fimref = q.FieldByName(u"FIMREF"_s).AsInteger();
        l.iniqtd = q.FieldByName(u"INIQTD"_s).AsInteger();
        l.fimqtd = q.FieldByName(u"FIMQTD"_s).AsInteger();
        l.colref = q.FieldByName(u"COLREF"_s).AsInteger();
        l.colqtd = q.FieldByName(u"COLQTD"_s).AsInteger();
        l.header = ligado(q.FieldByName(u"HEADER"_s).AsString());
        l.footer = ligado(q.FieldByName(u"FOOTER"_s).AsString());
        l.sepdec = q.FieldByName(u"SEPDEC"_s).AsString();
        l.qtddec = q.FieldByName(u"QTDDEC"_s).AsInteger();
        l.zeresq = q.FieldByName(u"ZERESQ"_s).AsString() == u"T"_s;
        r << l;
    }
    return r;
}

LeiturasColetor::LeiturasColetor(std::initializer_list<LeituraColetor> leituras)
{
    for (const LeituraColetor &l : leituras)
        Adiciona(l.codigo, l.quantidade);
}

void LeiturasColetor::Adiciona(const QString &codigo, const QString &quantidade)
{
    dados_ += codigo.toUtf8();
    dados_ += '\n';
    dados_ += quantidade.toUtf8();
    dados_ += '\n';
    ++quantos_;
}

LeituraColetor LeiturasColetor::const_iterator::operator*() const
{
    const qsizetype fimCodigo = dados_->indexOf('\n', pos_);
    const qsizetype fimQuantidade = dados_->indexOf('\n', fimCodigo + 1);
    return {QString::fromUtf8(dados_->constData() + pos_, fimCodigo - pos_),
            QString::fromUtf8(dados_->constData() + fimCodigo + 1, fimQuantidade - fimCodigo - 1)};
}

LeiturasColetor::const_iterator &LeiturasColetor::const_iterator::operator++()
{
    pos_ = dados_->indexOf('\n', dados_->indexOf('\n', pos_) + 1) + 1;
    return *this;
}

namespace {

// A collector's file read a line at a time by the layout: the readings kept, the first line
// that is no reading remembered by its number. What holds for the whole file (a footer, a
// complete last line) is known only at its end, and is told before any line (Resultado).
class LeitorColetor {
public:
    explicit LeitorColetor(const LayoutColetor &l) : l_(l) {}

    // The device's lines up to its end, never past limite bytes (one byte past it at most is
    // read: enough to tell the device held more). Returns the bytes read.
    qint64 Le(QIODevice &d, qint64 limite)
    {
        leituras_.Reserva(limite);
        qint64 lidos = 0;
        // the line read and the one before it, not yet handled: it may be the footer
        QByteArray atual, pendente;
        char bloco[65536];
        while (lidos <= limite) {
            const qint64 n = d.readLine(bloco, std::min(qint64(sizeof bloco), limite - lidos + 2));
            if (n <= 0)
                break;
            lidos += n;
            atual.append(bloco, n);
            const bool fim = bloco[n - 1] == '\n';
            if (!fim && lidos <= limite && !d.atEnd())
                continue;   // a line longer than the block
            if (linhas_ > 0)
                linha(pendente, linhas_);
            completo_ = fim;
            if (fim)
                atual.chop(1);
            if (atual.endsWith('\r'))
                atual.chop(1);
            std::swap(pendente, atual);
            atual.resize(0);
            ++linhas_;
        }
        // an empty file is one empty line without its end
        if (linhas_ == 0)
            linhas_ = 1;
        if (!l_.footer)
            linha(pendente, linhas_);
        return lidos;
    }

    LeiturasColetor Resultado()
    {
        if (l_.footer && (!completo_ || linhas_ < (l_.header ? 2 : 1)))
            throw EArquivoColetor(kFormato + u"O arquivo não termina com a linha de rodapé: ainda está sendo gravado?"_s);
        // the other lines end with a line end: a last one without it was cut while being written
        if (!completo_ && linhas_ > 1)
            throw EArquivoColetor(kFormato + u"A última linha do arquivo está incompleta: ainda está sendo gravado?"_s);
        if (linhaErrada_ > 0)
            throw EArquivoColetor(kFormato + u"Linha %1: %2"_s.arg(linhaErrada_).arg(textoErrado_));
        return std::move(leituras_);
    }

private:
    // Line i (1-based), never the footer.
    void linha(const QByteArray &bytes, int i)
    {
        if ((l_.header && i == 1) || linhaErrada_ > 0)
            return;
        const QString linha = QString::fromLatin1(bytes);
        QString codigo, qtd;
        if (l_.delimi < 0) {
            codigo = faixa(linha, l_.iniref, l_.fimref).trimmed();
            qtd = faixa(linha, l_.iniqtd, l_.fimqtd).trimmed();
        } else {
            codigo = campo(linha, QChar(l_.delimi), l_.colref).trimmed();
            qtd = campo(linha, QChar(l_.delimi), l_.colqtd);
        }
        if (l_.zeresq && codigo.startsWith(u"00000"_s))
            codigo.remove(0, 5);
        const QString q = quantidade(qtd, l_);
        if (q.isEmpty()) {
            linhaErrada_ = i;
            textoErrado_ = linha;
            return;
        }
        leituras_.Adiciona(codigo, q);
    }

    const LayoutColetor &l_;
    LeiturasColetor leituras_;
    int linhas_ = 0;
    bool completo_ = false;
    int linhaErrada_ = 0;
    QString textoErrado_;
};

} // namespace

LeiturasColetor InterpretaColetor(const QByteArray &conteudo, const LayoutColetor &l)
{
    QBuffer buffer;
    buffer.setData(conteudo);
    buffer.open(QIODevice::ReadOnly);
    LeitorColetor leitor(l);
    leitor.Le(buffer, conteudo.size());
    return leitor.Resultado();
}

LeiturasColetor LeArquivoColetor(const QString &caminho, const LayoutColetor &layout,
                                 const std::function<void()> &aposLeitura)
{
    // taken now: QFileInfo reads the file's data only when first asked
    const QFileInfo antes(caminho);
    const qint64 tamanho = antes.size();
    const QDateTime hora = antes.lastModified();
    // far above any collector's output (a few hundred thousand lines): a larger file is no
    // collector's and is not read into memory
    if (tamanho > kLimiteArquivoColetor) {
        const auto mb = [](qint64 bytes) { return QString::number(double(bytes) / (1024 * 1024), 'f', 1).replace(u'.', u','); };
        throw EArquivoColetor(u"O arquivo tem %1 MB e passa do limite de %2 MB de um arquivo de coletor. Nada foi "
                              u"importado."_s.arg(mb(tamanho), QString::number(kLimiteArquivoColetor / (1024 * 1024))));
    }
    // a device or a pipe has no size to read to: it could be read without end, or wait forever
    if (antes.exists() && !antes.isFile())
        throw EArquivoColetor(u"\"%1\" não é um arquivo comum (é uma pasta, um dispositivo ou um canal) e não pode ser "
                              u"lido como arquivo de coletor. Nada foi importado."_s.arg(caminho));
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EArquivoColetor(kFormato + f.errorString());
    LeitorColetor leitor(layout);
    const qint64 lidos = leitor.Le(f, tamanho);
    f.close();
    if (aposLeitura)
        aposLeitura();
    const QFileInfo depois(caminho);
    // a file another program is still writing is not read
    if (tamanho != depois.size() || hora != depois.lastModified() || lidos != depois.size())
        throw EArquivoColetor(kFormato + u"O arquivo ainda está sendo gravado. Aguarde o fim da gravação e importe novamente."_s);
    return leitor.Resultado();
}

void PreparaLeituras(Connection &db, const LeiturasColetor &leituras, bool zeresq, const QString &codfil)
{
    // a part at a time: the values of one statement are a few hundred kilobytes however long
    // the file
    constexpr int kPorComando = 10000;
    Query q(&db);
    q.SQL().SetText(
        (zeresq ? u"INSERT INTO TW_IIN (USERID, REFPRO, CODFIL, CONULT, ZERESQ) SELECT USERENV('SESSIONID'), REFERENCIA(T.R),"_s
                : u"INSERT INTO TW_IIN (USERID, REFPRO, CODFIL, CONULT, ZERESQ) SELECT USERENV('SESSIONID'), TRIM(T.R),"_s)
        + u" CAST(:CODFIL AS TEXT), CAST(T.Q AS NUMERIC), '%1'"
          " FROM UNNEST(CAST(:REFS AS TEXT[]), CAST(:QTDS AS TEXT[])) AS T(R, Q)"_s.arg(zeresq ? u"T"_s : u"F"_s));
    QStringList codigos, quantidades;
    const auto grava = [&] {
        q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q.ParamByName(u"REFS"_s).SetAsString(arrayTexto(codigos));
        q.ParamByName(u"QTDS"_s).SetAsString(arrayTexto(quantidades));
        q.ExecSQL();
        codigos.clear();
        quantidades.clear();
    };
    for (const LeituraColetor &l : leituras) {
        codigos << l.codigo;
        quantidades << l.quantidade;
        if (codigos.size() == kPorComando)
            grava();
    }
    if (!codigos.isEmpty())
        grava();
}

void AbreRevisao(Query &q)
{
    q.Close();
    q.SQL().SetText(uR"(SELECT WIIN.CODFIL, WIIN.REFPRO, CASE WHEN GRA.REFPRO IS NULL THEN 'F' ELSE 'T' END AS ACHOU,
       TRIM(TRIM(COALESCE(PRO.DESECF, PRO.DESMAT))
            || CASE WHEN GRA.CODCOR <> 0 THEN ' ' || TRIM(DIV.NOMITE) ELSE '' END
            || CASE WHEN GRA.CODTAM <> 0 THEN ' ' || TRIM(SUB.NOMITE) ELSE '' END
            || COALESCE(' ' || PRO.ESPMAT, '')) AS NOMPRO,
       WIIN.CONULT
  FROM TW_IIN WIIN
  LEFT JOIN TT_GRA GRA ON GRA.REFPRO = WIIN.REFGRA
  LEFT JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT
  LEFT JOIN TT_DIV DIV ON DIV.CODITE = GRA.CODCOR
  LEFT JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM
 WHERE WIIN.USERID = USERENV('SESSIONID')
 ORDER BY CASE WHEN GRA.REFPRO IS NULL THEN 0 ELSE 1 END, WIIN.REFPRO)"_s);
    q.Open();
}

void AplicaLeituras(Connection &db, const QString &codfil, const QString &sequen)
{
    // Summed once for the whole inventory and joined by item number: a sum per item as a
    // correlated subquery leaves the staging table's access to its statistics, and statistics
    // taken while another station's staged rows were uncommitted ("no rows in many pages") turn
    // it into a full read of the staging per item (minutes for a file of 20,000 lines). The keys
    // are compared in the columns' own type, so the item index and its estimates serve.
    Query q(&db);
    q.SQL().SetText(uR"(UPDATE TT_IIN IIN SET CONULT = S.SOMA
  FROM (SELECT I.NUMITE, SUM(WIIN.CONULT) AS SOMA
          FROM TT_IIN I
          LEFT JOIN TT_GRA GRA ON GRA.FILMAT = I.FILMAT AND GRA.CODMAT = I.CODMAT
                              AND GRA.CODCOR = I.CODCOR AND GRA.CODTAM = I.CODTAM
          LEFT JOIN TW_IIN WIIN ON WIIN.REFGRA = GRA.REFPRO AND WIIN.USERID = USERENV('SESSIONID')
         WHERE I.CODFIL = CAST(:CODFIL AS BPCHAR) AND I.SEQUEN = CAST(:SEQUEN AS BPCHAR)
         GROUP BY I.NUMITE) S
 WHERE IIN.CODFIL = CAST(:CODFIL AS BPCHAR) AND IIN.SEQUEN = CAST(:SEQUEN AS BPCHAR) AND IIN.NUMITE = S.NUMITE)"_s);
    q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
    q.ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    q.ExecSQL();
    db.ExecuteDirect(u"DELETE FROM TW_IIN WHERE USERID = USERENV('SESSIONID')"_s);
}

QString SqlItensImportacao(int ordem)
{
    static const QString kSql = uR"(SELECT IIN.*, GRA.REFPRO, GRA.CUSREP, PRO.DESMAT, PRO.ESPMAT,
       DIV.NOMEXT AS ITEDIV, SUB.NOMEXT AS ITESUB, DIV.NOMEXT AS NOMITDIV, SUB.NOMEXT AS NOMITSUB,
       DDIV.NOMDIV, DSUB.NOMSUB, MED.UNIMED,
       RPAD(COALESCE(FORMATALOCALIZACAO(SAL.LOCAL1, SAL.LOCAL2, SAL.LOCAL3, GRA.LOCALI), ''), 40) AS LOCALI,
       COALESCE(IIN.CONULT, IIN.CONPRI, 0) - COALESCE(IIN.QTDEST, 0) AS DIFERE,
       SALDOEMTRANSITO(IIN.FILMAT, IIN.CODMAT, IIN.CODCOR, IIN.CODTAM, INV.CODMUL, IIN.CODFIL) AS EM_TRANSITO
  FROM TT_IIN IIN
 INNER JOIN TT_INV INV ON INV.CODFIL = IIN.CODFIL AND INV.SEQUEN = IIN.SEQUEN
 INNER JOIN TT_GRA GRA ON GRA.FILMAT = IIN.FILMAT AND GRA.CODMAT = IIN.CODMAT
                      AND GRA.CODCOR = IIN.CODCOR AND GRA.CODTAM = IIN.CODTAM
 INNER JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT
 INNER JOIN TT_DIV DIV ON DIV.CODITE = GRA.CODCOR
 INNER JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV
 INNER JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM
 INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB
 INNER JOIN TD_MED MED ON MED.CODTAB = COALESCE(GRA.UNIDAD, PRO.UNIDAD)
  LEFT JOIN TT_SAL SAL ON SAL.CODFIL = IIN.CODFIL AND SAL.FILMAT = IIN.FILMAT AND SAL.CODMAT = IIN.CODMAT
                      AND SAL.CODCOR = IIN.CODCOR AND SAL.CODTAM = IIN.CODTAM
                      AND SAL.CODMUL = COALESCE(INV.CODMUL, 0)
 WHERE IIN.CODFIL = CAST(:CODFIL AS BPCHAR) AND IIN.SEQUEN = CAST(:SEQUEN AS BPCHAR))"_s;
    static const QStringList kOrdens = {
        u"PRO.DESMAT, PRO.ESPMAT, DIV.NOMEXT, SUB.NOMEXT"_s,
        u"GRA.REFPRO"_s,
        u"GRA.LOCALI"_s,
    };
    return ordem >= 0 && ordem < kOrdens.size() ? kSql + u"\n ORDER BY "_s + kOrdens.at(ordem) : kSql;
}
