#include "logistics/ljualtent.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/sysutils.h"

#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// --- the number literal

namespace {

// A positive number as its shortest decimal digits: value = 0.digitos × 10^inteiros.
struct Decimal {
    QString digitos;
    int inteiros = 0;
};

Decimal decompoe(double positivo)
{
    const QString e = QString::number(positivo, 'e', QLocale::FloatingPointShortest);
    const qsizetype pos = e.indexOf(u'e');
    QString mantissa = e.left(pos);
    mantissa.remove(u'.');
    return {mantissa, e.mid(pos + 1).toInt() + 1};
}

// Keeps the first `manter` digits, the next one rounding half away from zero.
Decimal arredonda(Decimal d, int manter)
{
    if (manter < 0)
        return {QString(), d.inteiros};
    if (manter >= d.digitos.size())
        return d;
    const bool sobe = d.digitos.at(manter) >= u'5';
    QString r = d.digitos.left(manter);
    if (sobe) {
        int i = manter - 1;
        while (i >= 0 && r.at(i) == u'9') {
            r[i] = u'0';
            --i;
        }
        if (i < 0) {
            r.prepend(u'1');
            ++d.inteiros;
        } else {
            r[i] = QChar(r.at(i).unicode() + 1);
        }
    }
    return {r, d.inteiros};
}

bool zero(const Decimal &d)
{
    for (QChar c : d.digitos)
        if (c != u'0')
            return false;
    return true;
}

QString exponencial(const Decimal &original, int precisao)
{
    Decimal r = arredonda(original, precisao);
    QString mantissa = r.digitos.left(1);
    QString resto = r.digitos.mid(1);
    while (resto.endsWith(u'0'))
        resto.chop(1);
    if (!resto.isEmpty())
        mantissa += u'.' + resto;
    const int expoente = r.inteiros - 1;
    return mantissa + (expoente < 0 ? u"E-"_s : u"E+"_s) + u"%1"_s.arg(std::abs(expoente), 2, 10, QChar(u'0'));
}

} // namespace

QString LiteralNumero(double valor, int precisao, int decimais)
{
    if (!std::isfinite(valor))
        throw EConvertError(u"Valor numérico inválido no cálculo da divisão do item."_s);
    QString fixo = u"0"_s;
    if (decimais > 0)
        fixo += u'.' + QString(decimais, u'0');
    if (valor == 0)
        return fixo;
    const QString sinal = valor < 0 ? u"-"_s : QString();
    const Decimal d = decompoe(std::fabs(valor));
    if (d.inteiros > precisao)
        return sinal + exponencial(d, precisao);
    const Decimal r = arredonda(d, std::min(d.inteiros + decimais, precisao));
    if (r.digitos.isEmpty() || zero(r))
        return fixo;
    if (r.inteiros > precisao)
        return sinal + exponencial(r, precisao);
    QString texto;
    if (r.inteiros <= 0)
        texto = u"0"_s;
    for (int i = 0; i < r.inteiros; ++i)
        texto += i < r.digitos.size() ? r.digitos.at(i) : u'0';
    if (decimais > 0) {
        texto += u'.';
        for (int j = 0; j < decimais; ++j) {
            const int pos = r.inteiros + j;
            texto += pos >= 0 && pos < r.digitos.size() ? r.digitos.at(pos) : u'0';
        }
    }
    return sinal + texto;
}

// --- the tables of the split

namespace {

std::vector<ColunaDividida> colunas(const QStringList &nomes, int precisao, int decimais, BaseDivisao base)
{
    std::vector<ColunaDividida> out;
    for (const QString &n : nomes)
        out.push_back({n, precisao, decimais, base});
    return out;
}

void junta(std::vector<ColunaDividida> &destino, const std::vector<ColunaDividida> &origem)
{
    destino.insert(destino.end(), origem.begin(), origem.end());
}

} // namespace

const std::vector<ColunaDividida> &ColunasDivididasVenda()
{
    static const std::vector<ColunaDividida> tabela = [] {
        const BaseDivisao v = BaseDivisao::Venda;
        std::vector<ColunaDividida> t = colunas({u"VLRMOV"_s}, 14, 2, v);
        junta(t, colunas({u"VLRDES"_s, u"BASICM"_s, u"BASIPI"_s, u"VLRICM"_s, u"VLRIPI"_s, u"BASISS"_s,
                          u"BASPIS"_s, u"VLRPIS"_s, u"BASCOF"_s, u"VLRCOF"_s, u"BASUBS"_s, u"SUBSTT"_s,
                          u"OUTTAX"_s, u"VLRSIM"_s, u"VLRLIQRAT"_s, u"VLRIBP"_s, u"DESRAT"_s, u"VLRFRE"_s,
                          u"VLRSEG"_s, u"VLRSOC"_s, u"VLROPE"_s, u"VLROPEFIX"_s, u"VLRLUC"_s, u"ISEICM"_s,
                          u"OUTICM"_s, u"DESICM"_s, u"VLRFLX"_s, u"VLRABA"_s, u"VLRIBPFED"_s, u"VLRIBPEST"_s,
                          u"VLRIBPMUN"_s, u"VLRCOMSUG"_s, u"BASIPICAL"_s, u"VLRIPICAL"_s, u"VLRICMFCP"_s,
                          u"VLRICMDES"_s, u"VLRICMORI"_s, u"BASICMDES"_s, u"BAS_II"_s, u"VLR_II"_s, u"VLRADU"_s,
                          u"VLRPISCRE"_s, u"VLRCOFCRE"_s, u"VLRANT"_s, u"VLRAFR"_s, u"VLRDIF"_s, u"VLRPISRET"_s,
                          u"VLRCOFRET"_s, u"VLRSOCRET"_s, u"BASCOFRET"_s},
                         12, 2, v));
        t.push_back({u"SUBSTT_FUT"_s, 12, 2, v, RecursoOpcional::SubsttFut});
        t.push_back({u"BASEFE"_s, 12, 2, v, RecursoOpcional::IcmsEfet});
        t.push_back({u"VLREFE"_s, 12, 2, v, RecursoOpcional::IcmsEfet});
        junta(t, colunas({u"BASFCP"_s, u"VLRFCP"_s, u"BASFCP_ST"_s, u"VLRFCP_ST"_s, u"BASFCP_RET"_s,
                          u"VLRFCP_RET"_s, u"VLRICM_COM"_s},
                         14, 2, v));
        junta(t, colunas({u"ALICOFVLR"_s, u"ALIPISVLR"_s}, 16, 2, v));
        junta(t, colunas({u"COMISS"_s, u"VLR001"_s, u"VLR002"_s, u"VLRIRR"_s, u"VLRISS"_s, u"COMIND"_s}, 9, 2, v));
        junta(t, colunas({u"SUBFRE"_s}, 5, 2, v));
        junta(t, colunas({u"BAS_ST_COM"_s, u"VLR_ST_COM"_s, u"CUSREP_FREFIS"_s, u"CUSMED_FIS"_s, u"CUSSIM"_s}, 14, 4, v));
        junta(t, colunas({u"VLRFILDES"_s}, 12, 4, v));
        junta(t, colunas({u"REDSUB"_s}, 7, 4, v));
        junta(t, colunas({u"ICMINT"_s}, 6, 4, v));
        ColunaDividida qtdmpb{u"QTDMPB"_s, 12, 2, v};
        qtdmpb.trunca = true;
        t.push_back(qtdmpb);
        return t;
    }();
    return tabela;
}

const std::vector<ColunaDividida> &ColunasDivididasDav()
{
    static const std::vector<ColunaDividida> tabela = [] {
        const BaseDivisao d = BaseDivisao::Dav;
        std::vector<ColunaDividida> t{{u"VLRFRE"_s, 12, 2, BaseDivisao::DavSobreVenda}};
        junta(t, colunas({u"BASICM"_s, u"VLRICM"_s, u"BASSUB"_s, u"VLRSUB"_s, u"ISEICM"_s, u"DESRAT"_s, u"VLRSEG"_s,
                          u"BASIPI"_s, u"VLRIPI"_s, u"VLRIPIFRE"_s, u"VLRFREORI"_s, u"VLRABA"_s, u"BASPIS"_s,
                          u"BASCOF"_s, u"VLRPIS"_s, u"VLRCOF"_s, u"VLRIRR"_s, u"VLRSOC"_s, u"VLRCOM"_s, u"VLROPE"_s,
                          u"VLROPEFIX"_s, u"VLRLUC"_s, u"DESICM"_s, u"DESCON"_s},
                         12, 2, d));
        junta(t, colunas({u"BASSTC"_s, u"VLRSTC"_s, u"VLRMCP"_s, u"VLRMCO"_s}, 14, 4, d));
        junta(t, colunas({u"QTDORI"_s, u"PERMCP"_s}, 12, 4, d));
        junta(t, colunas({u"PERMCO"_s}, 7, 4, d));
        for (const QString &n : {u"VLRCUS"_s, u"VLRPGT"_s}) {
            ColunaDividida c{n, 10, 2, d};
            c.novaPorParametro = true;
            t.push_back(c);
        }
        for (const QString &n : {u"QTDENT"_s, u"QTDITE"_s}) {
            ColunaDividida c{n, 10, 4, BaseDivisao::QuantidadeDav};
            c.novaPorParametro = true;
            t.push_back(c);
        }
        return t;
    }();
    return tabela;
}

const QStringList &ColunasCopiadasVenda()
{
    static const QStringList lista{
        u"FILMAT"_s,    u"CODMAT"_s,    u"CODCOR"_s,     u"CODTAM"_s,     u"ICMTIP"_s,     u"VLRUNI"_s,
        u"NATFIS"_s,    u"TIP001"_s,    u"TAX001"_s,     u"TAX002"_s,     u"REDITE"_s,     u"FILVDD"_s,
        u"CODVDD"_s,    u"SITPIS"_s,    u"SITCOF"_s,     u"PERPIS"_s,     u"PERCOF"_s,     u"TAXICM"_s,
        u"TAXIPI"_s,    u"TAXISS"_s,    u"TAXIRR"_s,     u"VLRORI"_s,     u"CODCST"_s,     u"SITIPI"_s,
        u"INDREP"_s,    u"CODORI"_s,    u"NUMORI"_s,     u"ALISIM"_s,     u"CALSUB"_s,     u"SIGNAT"_s,
        u"PENATU"_s,    u"MVAVEN"_s,    u"CODEAN"_s,     u"FILRES"_s,     u"CUSPRO"_s,     u"PERLUC"_s,
        u"CUSMAR"_s,    u"ITEFIS"_s,    u"FRMPRE"_s,     u"CODCES"_s,     u"CODENQ"_s,     u"TRAIMP"_s,
        u"FILOIP"_s,    u"SEQOIP"_s,    u"NUMADI"_s,     u"SEQMER"_s,     u"CODFCI"_s,     u"IPITRA"_s,
        u"PERFCPDES"_s, u"PERPARICM"_s, u"ICMINTDES"_s,  u"TAXICMDES"_s,  u"TAXIPICAL"_s,  u"PERPISCRE"_s,
        u"PERCOFCRE"_s, u"PERDIF"_s,    u"TAXPISRET"_s,  u"TAXCOFRET"_s,  u"TAXSOCRET"_s,  u"PERFCP"_s,
        u"PERCON_ST"_s, u"PERFCP_ST"_s, u"PERFCP_RET"_s};
    return lista;
}

const QStringList &ColunasCopiadasVendaIcmsEfet()
{
    static const QStringList lista{u"REDEFE"_s, u"PEREFE"_s};
    return lista;
}

const QStringList &ColunasCopiadasDav()
{
    static const QStringList lista{
        u"FILRES"_s, u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"PERIPI"_s,    u"QTDPRE"_s, u"VLRITE"_s,
        u"FILFOR"_s, u"CODFOR"_s, u"PREUNI"_s, u"RESULT"_s, u"VLRENT"_s, u"NUMFOR"_s,    u"MONTAR"_s, u"PHOMAR"_s,
        u"PHOTIP"_s, u"PHOISO"_s, u"PHOOUT"_s, u"PROMOC"_s, u"FILPAR"_s, u"CODPAR"_s,    u"TIPPAR"_s, u"FILUSU"_s,
        u"CODUSU"_s, u"APLICA"_s, u"REPETE"_s, u"PERIOD"_s, u"DIADUR"_s, u"CODAMB"_s,    u"FILDOU"_s, u"SEQDOU"_s,
        u"FILEQP"_s, u"SEQEQP"_s, u"FILORI"_s, u"TIPORI"_s, u"NUMORI"_s, u"ITEORI"_s,    u"TIPPGT"_s, u"FILRCT"_s,
        u"SEQRCT"_s, u"MVAVEN"_s, u"TAXICM"_s, u"TAXSUB"_s, u"REDICM"_s, u"REDSUB"_s,    u"SUBFRE"_s, u"FILILI"_s,
        u"SEQILI"_s, u"NUMILI"_s, u"ICMTIP"_s, u"CUSPRO"_s, u"PERLUC"_s, u"CUSMAR"_s,    u"PERENT"_s, u"ECFVEN"_s,
        u"PROSUG"_s, u"TIPDET"_s, u"GARANT"_s, u"SERITE"_s, u"CODTER"_s, u"OBSERV"_s,    u"COOVEN"_s, u"PEROPEFIX"_s,
        u"SUBTSF"_s};
    return lista;
}

const QMap<QString, QString> &SubestoquesTipoEntrega()
{
    static const QMap<QString, QString> tabela{
        {u"0"_s, u"MUL_TIPENT0"_s}, {u"1"_s, u"MUL_TIPENT1"_s}, {u"2"_s, u"MUL_TIPENT2"_s},
        {u"3"_s, u"MUL_TIPENT3"_s}, {u"5"_s, u"MUL_TIPENT5"_s}, {u"6"_s, QString()},
        {u"7"_s, u"MUL_TIPENT7"_s}};
    return tabela;
}

// --- the grid row

bool LinhaTipoEntrega::Nulo(const QString &campo) const
{
    const QVariant v = Valor(campo);
    return !v.isValid() || v.isNull();
}

double LinhaTipoEntrega::Numero(const QString &campo) const
{
    return Nulo(campo) ? 0.0 : Valor(campo).toDouble();
}

LinhaTipoEntrega LinhaTipoEntrega::DaGrade(const Query &grade)
{
    LinhaTipoEntrega l;
    for (int i = 0; i < grade.FieldCount(); ++i) {
        const Field &f = grade.Fields(i);
        l.Define(f.FieldName(), f.Value());
    }
    return l;
}

// --- the move

RecursosTipoEntrega RecursosTipoEntrega::DoBanco()
{
    return {ExisteFuncionalidade(u"SUBSTT_FUT"_s), ExisteFuncionalidade(u"ICMSEFET"_s)};
}

std::unique_ptr<Query> ConsultaEstoquesTipoEntrega(Connection &conexao, const QString &filial)
{
    auto q = std::make_unique<Query>(&conexao);
    q->SQL().Add(u"SELECT MUL_TIPENT0,MUL_TIPENT1,MUL_TIPENT2,MUL_TIPENT3,MUL_TIPENT4,  MUL_TIPENT5,MUL_TIPENT7 FROM TD_FIL"_s);
    q->SQL().Add(u"  WHERE CODFIL = "_s + QuotedStr(filial));
    q->Open();
    return q;
}

namespace {

bool ativa(const ColunaDividida &c, const RecursosTipoEntrega &r)
{
    switch (c.recurso) {
    case RecursoOpcional::Nenhum: return true;
    case RecursoOpcional::SubsttFut: return r.SubsttFutAtivo;
    case RecursoOpcional::IcmsEfet: return r.IcmsEfetAtivo;
    }
    return false;
}

void executa(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.ExecSQL();
}

int inteiro(Connection &c, const QString &sql)
{
    Query q(&c);
    q.SQL().SetText(sql);
    q.Open();
    return q.Fields(0).IsNull() ? 1 : q.Fields(0).AsInteger();
}

QString textoOuNulo(const QString &valor)
{
    return valor.trimmed().isEmpty() ? u"null"_s : QuotedStr(valor);
}

// The whole move, given the grid row; raises on any failure.
ResultadoTipoEntrega move(Connection &c, const LinhaTipoEntrega &l, const RecursosTipoEntrega &recursos)
{
    const QString codfil = l.Texto(u"CODFIL"_s), sequen = l.Texto(u"SEQUEN"_s);
    const int numite = l.Valor(u"NUMITE"_s).toInt();
    const QString iorCodfil = l.Texto(u"IOR_CODFIL"_s), iorTipped = l.Texto(u"IOR_TIPPED"_s),
                  iorNumped = l.Texto(u"IOR_NUMPED"_s);
    const int iorNumite = l.Valor(u"IOR_NUMITE"_s).toInt();
    const QString tipent = l.Texto(u"TIPENT"_s);
    const long double entregar = l.Numero(u"ENTREGAR"_s);
    const long double qtdmov = l.Numero(u"QTDMOV"_s), qtdite = l.Numero(u"QTDITE"_s), fatcon = l.Numero(u"FATCON"_s);

    // every divisor checked before any share is worked out
    if (qtdmov == 0)
        throw Exception(u"A quantidade do item da venda é zero: não há como dividir seus valores."_s);
    if (qtdite == 0)
        throw Exception(u"A quantidade do item do DAV é zero: não há como dividir seus valores."_s);
    if (fatcon == 0)
        throw Exception(u"O fator de conversão do item é zero: não há como calcular a quantidade do DAV."_s);

    // the shares, once
    const long double qtdDav = entregar / fatcon;
    QMap<QString, long double> parteVenda, parteDav;
    for (const ColunaDividida &col : ColunasDivididasVenda()) {
        if (!ativa(col, recursos))
            continue;
        const long double unitario = (long double)l.Numero(col.nome) / qtdmov;
        parteVenda.insert(col.nome, unitario * entregar);
    }
    for (const ColunaDividida &col : ColunasDivididasDav()) {
        const long double valor = l.Numero(u"IOR_"_s + col.nome);
        switch (col.base) {
        case BaseDivisao::DavSobreVenda: parteDav.insert(col.nome, valor / qtdmov * entregar); break;
        case BaseDivisao::QuantidadeDav: parteDav.insert(col.nome, qtdDav); break;
        default: parteDav.insert(col.nome, valor / qtdite * qtdDav); break;
        }
    }
    auto literalVenda = [&](const ColunaDividida &col) {
        const QString lit = LiteralNumero(double(parteVenda.value(col.nome)), col.precisao, col.decimais);
        return col.trunca ? u"TRUNC(%1)"_s.arg(lit) : lit;
    };
    auto literalDav = [&](const ColunaDividida &col) {
        return LiteralNumero(double(parteDav.value(col.nome)), col.precisao, col.decimais);
    };

    const QString chaveVenda = u"WHERE CODFIL = %1 AND SEQUEN = %2 AND NUMITE = %3"_s.arg(QuotedStr(codfil), QuotedStr(sequen))
                                   .arg(numite);
    const QString chaveDav = u"WHERE CODFIL = %1 AND TIPPED = %2 AND NUMPED = %3 AND NUMITE = %4"_s
                                 .arg(QuotedStr(iorCodfil), QuotedStr(iorTipped), QuotedStr(iorNumped))
                                 .arg(iorNumite);
    const QString signat = l.Nulo(u"SIGNAT"_s) ? u"null"_s : QString::number(l.Valor(u"SIGNAT"_s).toLongLong());

    // the sale and the DAV locked before their item numbers are read: a second station moving
    // items of either waits here and then reads the numbers this one took
    executa(c, u"SELECT 1 FROM TT_VEN WHERE CODFIL = %1 AND SEQUEN = %2 FOR UPDATE"_s.arg(QuotedStr(codfil), QuotedStr(sequen)));
    executa(c, u"SELECT 1 FROM TT_ORC WHERE CODFIL = %1 AND TIPPED = %2 AND NUMPED = %3 FOR UPDATE"_s.arg(
                   QuotedStr(iorCodfil), QuotedStr(iorTipped), QuotedStr(iorNumped)));

    // the existing pair
    if (l.Texto(u"CANCELA_ORIGINAL"_s) == u"T"_s) {
        executa(c, u"UPDATE TT_IOR SET FLGEST = 'C' "_s + chaveDav);
        executa(c, u"UPDATE TT_IVE SET SITMOV = 'C', QTDFUT = QTDFUT - %1, QTDPEN = QTDPEN - %1, DUMMY  = 'A', "
                   u"FLGFUT = 'E', SIGNAT = %2 "_s.arg(LiteralNumero(double(entregar), 12, 4), signat) + chaveVenda);
        // every link of the item, whatever its state: the item itself is cancelled
        executa(c, u"UPDATE TT_IVEXIPE SET FLGEST = 'C' WHERE FILIVE = %1 AND SEQIVE = %2 AND NUMIVE = %3"_s
                       .arg(QuotedStr(codfil), QuotedStr(sequen))
                       .arg(numite));
    } else {
        QStringList sets;
        for (const ColunaDividida &col : ColunasDivididasDav())
            sets << u"%1 = %1 - %2"_s.arg(col.nome, literalDav(col));
        executa(c, u"UPDATE TT_IOR SET "_s + sets.join(u", "_s) + u' ' + chaveDav);
        sets = QStringList{u"QTDFUT = %1"_s.arg(LiteralNumero(l.Numero(u"QTDFUT"_s), 12, 4)),
                           u"QTDPEN = %1"_s.arg(LiteralNumero(l.Numero(u"QTDPEN"_s), 12, 4))};
        for (const ColunaDividida &col : ColunasDivididasVenda())
            if (ativa(col, recursos))
                sets << u"%1 = %1 - %2"_s.arg(col.nome, literalVenda(col));
        sets << u"QTDMOV = QTDMOV - %1"_s.arg(LiteralNumero(double(entregar), 12, 4))
             << u"QTD_CM = QTD_CM - %1"_s.arg(LiteralNumero(double(entregar), 10, 4)) << u"DUMMY  = 'A'"_s
             << u"FLGFUT = 'E'"_s << u"SIGNAT = %1"_s.arg(signat);
        executa(c, u"UPDATE TT_IVE SET "_s + sets.join(u", "_s) + u' ' + chaveVenda);
    }

    // the purchase links of the moved quantity: those still to be ordered first, then those
    // ordered, ties in key order; covered links are cancelled, the first larger one reduced
    {
        Query links(&c);
        links.SQL().SetText(
            u"SELECT IXI.CODFIL, IXI.SEQUEN, IXI.FLGEST, IXI.QTDENC FROM TT_IOR IOR "
            u"INNER JOIN TT_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE "
            u"INNER JOIN TT_IVEXIPE IXI ON IXI.FILIVE = IVE.CODFIL AND IXI.SEQIVE = IVE.SEQUEN AND IXI.NUMIVE = IVE.NUMITE "
            u"WHERE IOR.CODFIL = %1 AND IOR.TIPPED = %2 AND IOR.NUMPED = %3 AND IOR.NUMITE = %4 "
            u"AND IXI.QTDENC > 0 AND IXI.FLGEST IN ('A','E') "
            u"ORDER BY IXI.FLGEST, IXI.CODFIL, IXI.SEQUEN FOR UPDATE OF IXI"_s
                .arg(QuotedStr(iorCodfil), QuotedStr(iorTipped), QuotedStr(iorNumped))
                .arg(iorNumite));
        links.Open();
        double resto = double(entregar);
        for (links.First(); !links.Eof(); links.Next()) {
            const double qtdenc = links.FieldByName(u"QTDENC"_s).AsFloat();
            const QString chave = u"WHERE CODFIL = %1 AND SEQUEN = %2"_s.arg(
                QuotedStr(links.FieldByName(u"CODFIL"_s).AsString()), links.FieldByName(u"SEQUEN"_s).AsString());
            if (ArredondaDecimais(qtdenc, 4) <= ArredondaDecimais(resto, 4)) {
                resto -= qtdenc;
                executa(c, u"UPDATE TT_IVEXIPE SET FLGEST = 'C' "_s + chave);
            } else if (resto > 0) {
                executa(c, u"UPDATE TT_IVEXIPE SET QTDENC = QTDENC - %1 "_s.arg(LiteralNumero(resto, 10, 4)) + chave);
                resto -= qtdenc;
            }
        }
    }

    ResultadoTipoEntrega r;
    // the new sale item
    r.numeroItemVenda = inteiro(c, u"SELECT MAX(NUMITE)+1 AS NUMIVE FROM TT_IVE WHERE CODFIL = %1 AND SEQUEN = %2"_s.arg(
                                       QuotedStr(codfil), QuotedStr(sequen)));
    {
        QStringList nomes{u"CODFIL"_s, u"SEQUEN"_s, u"NUMITE"_s, u"QTDMOV"_s};
        QStringList valores{u"CODFIL"_s, u"SEQUEN"_s, QString::number(r.numeroItemVenda),
                            LiteralNumero(double(entregar), 10, 4)};
        for (const ColunaDividida &col : ColunasDivididasVenda())
            if (ativa(col, recursos)) {
                nomes << col.nome;
                valores << literalVenda(col);
            }
        nomes << u"SITKIT"_s << u"LANEST"_s << u"CODMUL"_s << u"VEN_DATHOR"_s << u"DUMMY"_s << u"FILLOT"_s << u"SEQLOT"_s;
        valores << u"'2'"_s << u"'R'"_s << u"'0'"_s << u"Agora()"_s << u"'A'"_s << textoOuNulo(l.Texto(u"FILLOT"_s))
                << textoOuNulo(l.Texto(u"SEQLOT"_s));
        if (QStringList{u"0"_s, u"2"_s, u"3"_s, u"7"_s}.contains(tipent)) {
            nomes << u"QTDPEN"_s << u"FLGFUT"_s;
            valores << LiteralNumero(double(entregar), 12, 4) << (tipent == u"7"_s ? u"'E'"_s : u"NULL"_s);
        }
        if (tipent == u"7"_s) {
            nomes << u"QTDFUT"_s;
            valores << LiteralNumero(double(entregar), 12, 4);
        }
        QStringList copiadas = ColunasCopiadasVenda();
        if (recursos.IcmsEfetAtivo)
            copiadas += ColunasCopiadasVendaIcmsEfet();
        nomes += copiadas;
        valores += copiadas;
        executa(c, u"INSERT INTO TT_IVE (%1) SELECT %2 FROM TT_IVE "_s.arg(nomes.join(u", "_s), valores.join(u", "_s)) +
                       chaveVenda);
    }

    // the new DAV item
    const QString chavePedido = u"FROM TT_IOR WHERE CODFIL = %1 AND TIPPED = %2 AND NUMPED = %3"_s.arg(
        QuotedStr(iorCodfil), QuotedStr(iorTipped), QuotedStr(iorNumped));
    r.numeroItemDav = inteiro(c, u"SELECT MAX(NUMITE)+1 AS NUMITE "_s + chavePedido);
    r.ordemItemDav = inteiro(c, u"SELECT MAX(ORDITE)+1 AS ORDITE "_s + chavePedido);

    // the sub-stock of the new type: a type the branch keeps none for ("6") gets none; any other
    // type outside the table ("4" among them) keeps the sub-stock the item has now
    const bool tipoNaTabela = SubestoquesTipoEntrega().contains(tipent);
    QVariant codmul;
    if (tipoNaTabela && !SubestoquesTipoEntrega().value(tipent).isEmpty()) {
        std::unique_ptr<Query> estoques = ConsultaEstoquesTipoEntrega(c, codfil);
        if (!estoques->IsEmpty() && !estoques->FieldByName(SubestoquesTipoEntrega().value(tipent)).IsNull())
            codmul = estoques->FieldByName(SubestoquesTipoEntrega().value(tipent)).AsInteger();
        estoques->Close();
    }
    {
        const bool comEndereco = !l.Texto(u"FILEND"_s).trimmed().isEmpty() && !l.Texto(u"NUMEND"_s).trimmed().isEmpty();
        const bool comLote = !l.Texto(u"FILLOT"_s).trimmed().isEmpty() && !l.Texto(u"SEQLOT"_s).trimmed().isEmpty();
        QStringList nomes{u"CODFIL"_s, u"TIPPED"_s, u"NUMPED"_s, u"NUMITE"_s, u"ORDITE"_s, u"FILIVE"_s, u"SEQIVE"_s,
                          u"NUMIVE"_s, u"TIPENT"_s, u"FILEND"_s, u"NUMEND"_s, u"ENTREG"_s, u"ATU_EM"_s, u"FLGEST"_s,
                          u"CODMUL"_s, u"FILLOT"_s, u"SEQLOT"_s};
        QStringList valores{u"CAST(:CODFIL AS VARCHAR)"_s, u"CAST(:TIPPED AS VARCHAR)"_s, u"CAST(:NUMPED AS VARCHAR)"_s,
                            u"CAST(:NUMITE AS INTEGER)"_s, u"CAST(:ORDITE AS INTEGER)"_s, u"CAST(:FILIVE AS VARCHAR)"_s,
                            u"CAST(:SEQIVE AS VARCHAR)"_s, u"CAST(:NUMIVE AS INTEGER)"_s, u"CAST(:TIPENT AS VARCHAR)"_s};
        valores << (comEndereco ? u"CAST(:FILEND AS VARCHAR)"_s : u"null"_s)
                << (comEndereco ? u"CAST(:NUMEND AS INTEGER)"_s : u"null"_s) << u"Agora()"_s << u"Agora()"_s
                << u"CAST('E' AS CHAR(1))"_s << (tipoNaTabela ? u"CAST(:CODMUL AS INTEGER)"_s : u"CODMUL"_s)
                << (comLote ? u"CAST(:FILLOT AS VARCHAR)"_s : u"null"_s)
                << (comLote ? u"CAST(:SEQLOT AS VARCHAR)"_s : u"null"_s);
        for (const ColunaDividida &col : ColunasDivididasDav()) {
            nomes << col.nome;
            valores << (col.novaPorParametro ? u"CAST(:%1 AS NUMERIC)"_s.arg(col.nome) : literalDav(col));
        }
        nomes += ColunasCopiadasDav();
        valores += ColunasCopiadasDav();

        Query ins(&c);
        ins.SQL().SetText(u"INSERT INTO TT_IOR (%1) SELECT %2 FROM TT_IOR "_s.arg(nomes.join(u", "_s), valores.join(u", "_s)) +
                          chaveDav);
        ins.ParamByName(u"CODFIL"_s).SetAsString(iorCodfil);
        ins.ParamByName(u"TIPPED"_s).SetAsString(iorTipped);
        ins.ParamByName(u"NUMPED"_s).SetAsString(iorNumped);
        ins.ParamByName(u"NUMITE"_s).SetAsInteger(r.numeroItemDav);
        ins.ParamByName(u"ORDITE"_s).SetAsInteger(r.ordemItemDav);
        ins.ParamByName(u"FILIVE"_s).SetAsString(codfil);
        ins.ParamByName(u"SEQIVE"_s).SetAsString(sequen);
        ins.ParamByName(u"NUMIVE"_s).SetAsInteger(r.numeroItemVenda);
        ins.ParamByName(u"TIPENT"_s).SetAsString(tipent);
        if (comEndereco) {
            ins.ParamByName(u"FILEND"_s).SetAsString(l.Texto(u"FILEND"_s));
            ins.ParamByName(u"NUMEND"_s).SetAsInteger(l.Valor(u"NUMEND"_s).toInt());
        }
        if (tipoNaTabela) {
            if (codmul.isValid())
                ins.ParamByName(u"CODMUL"_s).SetAsInteger(codmul.toInt());
            else
                ins.ParamByName(u"CODMUL"_s).Clear();
        }
        if (comLote) {
            ins.ParamByName(u"FILLOT"_s).SetAsString(l.Texto(u"FILLOT"_s));
            ins.ParamByName(u"SEQLOT"_s).SetAsString(l.Texto(u"SEQLOT"_s));
        }
        // the share as the exact text the existing item loses, so the pair adds up to the cent
        // (a float would reach the server as 15 digits and could round the other way)
        for (const ColunaDividida &col : ColunasDivididasDav())
            if (col.novaPorParametro)
                ins.ParamByName(col.nome).SetAsString(literalDav(col));
        ins.ExecSQL();
    }
    return r;
}

} // namespace

void LeColunasDivididas(Connection &conexao, LinhaTipoEntrega &linha, const RecursosTipoEntrega &recursos)
{
    QStringList venda, dav;
    for (const ColunaDividida &col : ColunasDivididasVenda())
        if (ativa(col, recursos))
            venda << col.nome;
    for (const ColunaDividida &col : ColunasDivididasDav())
        if (ativa(col, recursos))
            dav << col.nome + u" AS IOR_"_s + col.nome;
    const QString item = linha.Texto(u"CODFIL"_s) + u"/"_s + linha.Texto(u"SEQUEN"_s) + u"-"_s +
                         linha.Texto(u"NUMITE"_s);

    // the columns of the one row of the table with that key, into the row's values
    const auto le = [&](const QStringList &colunas, const QString &tabela,
                        const QList<std::pair<QString, QVariant>> &chave, const QString &sumiu) {
        QStringList condicoes;
        for (const auto &[nome, valor] : chave)
            condicoes << nome + u" = :"_s + nome;
        Query q(&conexao);
        q.SQL().Assign({u"SELECT "_s + colunas.join(u", "_s),
                        u"  FROM "_s + tabela + u" WHERE "_s + condicoes.join(u" AND "_s)});
        for (const auto &[nome, valor] : chave)
            q.ParamByName(nome).SetValue(valor);
        q.Open();
        if (q.IsEmpty())
            throw Exception(sumiu);
        for (int i = 0; i < q.FieldCount(); ++i)
            linha.Define(q.Fields(i).FieldName(), q.Fields(i).Value());
    };
    le(venda, u"TT_IVE"_s,
       {{u"CODFIL"_s, linha.Texto(u"CODFIL"_s)}, {u"SEQUEN"_s, linha.Texto(u"SEQUEN"_s)},
        {u"NUMITE"_s, linha.Valor(u"NUMITE"_s).toInt()}},
       u"O item %1 da venda não existe mais."_s.arg(item));
    le(dav, u"TT_IOR"_s,
       {{u"CODFIL"_s, linha.Texto(u"IOR_CODFIL"_s)}, {u"TIPPED"_s, linha.Texto(u"IOR_TIPPED"_s)},
        {u"NUMPED"_s, linha.Texto(u"IOR_NUMPED"_s)}, {u"NUMITE"_s, linha.Valor(u"IOR_NUMITE"_s).toInt()}},
       u"O item do DAV do item %1 da venda não existe mais."_s.arg(item));
}

ResultadoTipoEntrega AlteraTipoEntrega(Connection &conexao, const LinhaTipoEntrega &linha,
                                       const RecursosTipoEntrega &recursos)
{
    try {
        UnitOfWork unidade(conexao);
        const ResultadoTipoEntrega r = move(conexao, linha, recursos);
        unidade.Commit();
        return r;
    } catch (const Exception &e) {
        const QString contexto = kErroAlteraTipoEntrega + u"\r\n"_s;
        TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia();
        if (formulario && dynamic_cast<const EDatabaseError *>(&e))
            formulario->TrataExcecao(nullptr, e, contexto);
        else
            ExibeMensagem(contexto + e.Message(), u"Erro"_s, TipoMensagem::Erro);
        throw;
    }
}
