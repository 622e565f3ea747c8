#!/usr/bin/perl
# Groups a target's sources into batches (see lj_batch in CMakeLists.txt) and writes one source per
# batch that includes its members by their path relative to the checkout.
#
#   perl batches.pl <checkout> <output folder> <target> <batch size> <source>...
#
# Sources are given relative to the checkout. Prints "B <file>" per batch file written and "S <source>"
# per source that compiles alone. A batch is one translation unit, so what one member declares at file
# scope is seen by the members after it. Compile errors (a name defined twice) are harmless; these
# are the silent changes, and how each is kept out:
#  - a file-scope using-directive leaks a namespace into the next sources' lookups: refused, in the
#    sources and in every project header they include (Qt::StringLiterals only adds literal
#    suffixes and is allowed);
#  - a file-local name (anonymous namespace or static: a function, a variable, a type, a
#    using-declaration) joins the next sources' lookups, and a function of the same name becomes an
#    overload there that may win silently: two sources where one declares a file-local name that the
#    other (or a project header it includes) mentions go in different batches;
#  - a macro #defined in a source and not #undef'd in it would rewrite the next sources: the source
#    compiles alone.
# Batches are runs of consecutive sources (sorted by path), so the order of static initialisation
# and of test registration is the same as without batches. The output depends only on the files'
# text and relative paths: every clone writes the same batch files.
use strict;
use warnings;

#   perl batches.pl <checkout> --list <file> <batch size>
#
# groups several targets in one run, each line of the file being "<target> <output folder>
# <source>..."; the lines printed then name the target: "B <target> <file>", "S <target> <source>".
my ($root, @args) = @ARGV;
my (@jobs, $size, $prefix);
if (@args && $args[0] eq '--list') {
    my $list;
    (undef, $list, $size) = @args;
    open(my $fh, '<', $list) or die "batches.pl: cannot read $list: $!\n";
    while (my $line = <$fh>) {
        my @f = split(' ', $line);
        push @jobs, [@f] if @f >= 2;
    }
    close($fh);
    $prefix = 1;
} else {
    my ($out, $target, @sources);
    ($out, $target, $size, @sources) = @args;
    push @jobs, [$target, $out, @sources];
    $prefix = 0;
}
die "usage: batches.pl <checkout> <output folder> <target> <batch size> <source>...\n" unless defined $size;

my %keywords = map { $_ => 1 } qw(
    alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class const consteval
    constexpr constinit const_cast continue co_await co_return co_yield decltype default delete do double
    dynamic_cast else enum explicit export extern false final float for friend goto if inline int long
    mutable namespace new noexcept nullptr operator override private protected public register
    reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch
    template this thread_local throw true try typedef typeid typename union unsigned using virtual void
    volatile wchar_t while);

sub slurp {
    my ($path) = @_;
    open(my $fh, '<', $path) or die "batches.pl: cannot read $path: $!\n";
    local $/;
    my $text = <$fh>;
    close($fh);
    return $text;
}

# The text without comments and literals (each literal left as an empty "" or ''), preprocessor
# lines apart.
sub strip {
    my ($text) = @_;
    $text =~ s{
        (//[^\n]*)
      | (/\*.*?\*/)
      | (R"([^(\s"\\]{0,16})\(.*?\)\4")
      | ("(?:\\.|[^"\\\n])*")
      | ((?<![0-9A-Fa-f])'(?:\\.|[^'\\\n])+')
    }{
        defined $1 ? '' : defined $2 ? (join('', $2 =~ /\n/g)) : defined $3 ? '""' . join('', $3 =~ /\n/g)
        : defined $5 ? '""' : "''"
    }gsex;
    $text =~ s/\\\n/ /g;
    return $text;
}

my %scanned;   # path -> { includes => [...], tokens => {...}, locals => {...}, directives => [...], macros => [...] }

sub scan {
    my ($path) = @_;
    return $scanned{$path} if $scanned{$path};
    my $text = strip(slurp("$root/$path"));
    my (@includes, @directives, %defined);
    my @lines = split(/\n/, $text, -1);
    my $code = '';
    my $lineno = 0;
    for my $line (@lines) {
        ++$lineno;
        if ($line =~ /^\s*#\s*(\w+)\s*(.*)$/) {
            my ($what, $rest) = ($1, $2);
            if ($what eq 'define' && $rest =~ /^(\w+)/) {
                $defined{$1} = $lineno;
            } elsif ($what eq 'undef' && $rest =~ /^(\w+)/) {
                delete $defined{$1};
            }
            $code .= "\n";
            next;
        }
        $code .= "$line\n";
    }
    # the include lines, from the text with its literals
    for my $line (split(/\n/, slurp("$root/$path"))) {
        push @includes, $1 if $line =~ /^\s*#\s*include\s*"([^"]+)"/;
    }
    my (%tokens, %locals);
    $tokens{$_} = 1 for ($code =~ /\b([A-Za-z_]\w*)\b/g);

    # Walk the declarations at namespace scope.
    my @scope;          # per open brace: 'anon', 'ns', 'other'
    my @statement;      # tokens of the declaration being read
    my ($parens, $angles) = (0, 0);
    $lineno = 1;
    while ($code =~ /(\n)|([A-Za-z_]\w*)|(::|""|'')|(\S)/g) {
        if (defined $1) { ++$lineno; next; }
        my $tok = defined $2 ? $2 : defined $3 ? $3 : $4;
        my $at_namespace = !grep { $_ eq 'other' } @scope;
        if ($tok eq '{') {
            my $kind = 'other';
            if ($at_namespace && $parens == 0) {
                my $head = join(' ', @statement);
                if ($head =~ /(^|\s)namespace$/) {
                    $kind = 'anon';
                } elsif ($head =~ /(^|\s)namespace [A-Za-z_][\w: ]*$/ || $head =~ /(^|\s)extern ""$/) {
                    $kind = 'ns';
                } elsif (@statement && !grep { $_ eq '(' || $_ eq '=' } @statement) {
                    note_declaration(\@statement, '{', \@scope, \%locals);
                }
            }
            push @scope, $kind;
            if ($kind ne 'other' || $at_namespace) {
                @statement = ();
                ($parens, $angles) = (0, 0);
            }
            next;
        }
        if ($tok eq '}') {
            pop @scope;
            if (!grep { $_ eq 'other' } @scope) {
                @statement = ();
                ($parens, $angles) = (0, 0);
            }
            next;
        }
        next unless $at_namespace;
        my $plain = $parens == 0 && $angles == 0;
        if ($tok eq '(') {
            note_declaration(\@statement, '(', \@scope, \%locals) if $plain;
            ++$parens;
        } elsif ($tok eq ')') {
            --$parens if $parens > 0;
        } elsif ($tok eq '<' && $parens == 0 && @statement && $statement[-1] =~ /^([A-Za-z_]\w*|>)$/
                 && !grep { $_ eq '=' } @statement) {
            ++$angles;
        } elsif ($tok eq '>' && $parens == 0 && $angles > 0) {
            --$angles;
        } elsif ($plain && ($tok eq ';' || $tok eq '=' || $tok eq '[' || $tok eq ',' || $tok eq ':')) {
            if (@statement >= 2 && $statement[0] eq 'using' && $statement[1] eq 'namespace') {
                my $name = join('', @statement[2 .. $#statement]);
                push @directives, "$path:$lineno: using namespace $name" if $name ne 'Qt::StringLiterals';
            } else {
                note_declaration(\@statement, $tok, \@scope, \%locals);
            }
            if ($tok eq ';') {
                @statement = ();
                ($parens, $angles) = (0, 0);
                next;
            }
        }
        push @statement, ($tok eq '=' && !$plain) ? '(default)' : $tok;
    }
    my @macros = map { "$path: #define $_ without #undef" } sort keys %defined;
    return $scanned{$path} = { includes => \@includes, tokens => \%tokens, locals => \%locals,
                               directives => \@directives, macros => \@macros };
}

# The name a namespace-scope declaration introduces, kept when it is file-local: inside an anonymous
# namespace, or declared static, or a using-declaration (which brings a name to file scope).
sub note_declaration {
    my ($statement, $next, $scope, $locals) = @_;
    my @s = @$statement;
    return unless @s;
    my $file_local = (grep { $_ eq 'anon' } @$scope) || (grep { $_ eq 'static' } @s) || $s[0] eq 'using';
    return unless $file_local;
    return if grep { $_ eq '=' } @s;   # the name was taken at the '='
    # an operator: every source that uses the type may call it, so the name is the operator itself
    for my $i (0 .. $#s) {
        if ($s[$i] eq 'operator') {
            $locals->{'operator'} = 'f';
            return;
        }
    }
    # struct/class/enum/union Name
    for my $i (0 .. $#s - 1) {
        if ($s[$i] =~ /^(struct|class|union|enum)$/) {
            my $j = $i + 1;
            ++$j while $j <= $#s && ($s[$j] eq 'class' || $s[$j] eq 'struct');
            if ($j <= $#s && $s[$j] =~ /^[A-Za-z_]\w*$/ && !$keywords{$s[$j]}) {
                $locals->{$s[$j]} ||= 'v';
                return;
            }
        }
    }
    my $name = $s[-1];
    return unless $name =~ /^[A-Za-z_]\w*$/ && !$keywords{$name};
    return if @s >= 2 && $s[-2] eq '::' && $s[0] ne 'using';   # a qualified name: declared elsewhere
    return if $name =~ /^(TEST|TEST_F|TEST_P|TYPED_TEST|BENCHMARK|Q_[A-Z_]+|[A-Z]+_[A-Z_]+)$/ && $next eq '(';   # a macro
    # a function (or what reads like one: a variable built with parentheses), else a variable or type
    $locals->{$name} = $next eq '(' ? 'f' : ($locals->{$name} || 'v');
}

# The project files a file includes, followed through the include folders.
my @include_dirs = ('src', 'tests', '.');
sub resolve {
    my ($from, $inc) = @_;
    my $dir = $from =~ m{^(.*)/} ? $1 : '.';
    for my $base ($dir, @include_dirs) {
        my $p = "$base/$inc";
        1 while $p =~ s{(^|/)(?!\.\./)[^/]+/\.\./}{$1};
        $p =~ s{^\./}{};
        return $p if -f "$root/$p";
    }
    return undef;
}

my %closure_cache;
sub closure {
    my ($path) = @_;
    return $closure_cache{$path} if $closure_cache{$path};
    my %seen = ($path => 1);
    my @todo = ($path);
    while (@todo) {
        my $p = shift @todo;
        for my $inc (@{ scan($p)->{includes} }) {
            my $r = resolve($p, $inc);
            next unless defined $r && $r !~ /\.moc$/ && !$seen{$r}++;
            push @todo, $r;
        }
    }
    return $closure_cache{$path} = [sort keys %seen];
}

# Names that code calls without writing them (operators, and what templates find by argument-dependent
# lookup): a source that declares one of them file-local compiles alone.
my %implicit = map { $_ => 1 } qw(operator PrintTo qHash swap begin end);

my (@errors, %solo, %names_used, %locals_of, %closure_set, %checked);

# Two sources go apart when one (or a project header it includes) declares a file-local name that
# the other mentions. For a function, a call in the other could take it as a better overload,
# silently; a variable or a type would at worst make the other's name ambiguous or defined twice,
# which stops the build, and is kept apart too. A header both include declares its names once for
# both.
sub clash {
    my ($a, $b) = @_;
    for my $pair ([$a, $b], [$b, $a]) {
        my ($x, $y) = @$pair;
        for my $n (keys %{ $locals_of{$x} }) {
            my $declared = $locals_of{$x}{$n};
            next unless grep { !$closure_set{$y}{$_} } @{ $declared->{files} };
            return $n if $names_used{$y}{$n};
        }
    }
    return undef;
}

sub group_target {
    my ($target, $out, @sources) = @_;
    for my $src (@sources) {
        my (%used, %locals);
        for my $f (@{ closure($src) }) {
            my $i = scan($f);
            $used{$_} = 1 for keys %{ $i->{tokens} };
            for my $n (keys %{ $i->{locals} }) {
                push @{ $locals{$n}{files} }, $f;
                $locals{$n}{kind} = 'f' if $i->{locals}{$n} eq 'f';
                $locals{$n}{kind} ||= 'v';
            }
            $closure_set{$src}{$f} = 1;
            next if $checked{$f}++;
            push @errors, @{ $i->{directives} };
        }
        $names_used{$src} = \%used;
        $locals_of{$src} = \%locals;
        my $info = scan($src);
        if (@{ $info->{macros} }) {
            $solo{$src} = 1;
            print STDERR "batches.pl: $_ (compiled alone)\n" for @{ $info->{macros} };
        }
        for my $n (sort keys %locals) {
            next unless $implicit{$n};
            $solo{$src} = 1;
            print STDERR "batches.pl: $src: a file-local $n (compiled alone)\n";
        }
    }
    return if @errors;

    my @batches;
    my @current;
    for my $src (sort @sources) {
        if ($solo{$src}) {
            push @batches, [@current] if @current;
            @current = ();
            push @batches, [$src];
            next;
        }
        my $joins = @current < $size;
        if ($joins) {
            for my $other (@current) {
                my $n = clash($other, $src);
                if (defined $n) {
                    print STDERR "batches.pl: $src apart from $other ($n)\n" if $ENV{LJ_BATCH_VERBOSE};
                    $joins = 0;
                    last;
                }
            }
        }
        if (!$joins && @current) {
            push @batches, [@current];
            @current = ();
        }
        push @current, $src;
    }
    push @batches, [@current] if @current;

    my $k = 0;
    for my $batch (@batches) {
        if (@$batch == 1) {
            print $prefix ? "S $target $batch->[0]\n" : "S $batch->[0]\n";
            next;
        }
        my $file = "$out/${target}_$k.cpp";
        ++$k;
        my $text = "// Generated by cmake/batches.pl: one compilation of these sources.\n"
                 . join('', map { "#include \"$_\"\n" } @$batch);
        my $old = -f $file ? slurp($file) : '';
        if ($old ne $text) {
            open(my $fh, '>', $file) or die "batches.pl: cannot write $file: $!\n";
            print $fh $text;
            close($fh);
        }
        print $prefix ? "B $target $file\n" : "B $file\n";
    }
    # Batch files of an earlier grouping that are no longer written.
    opendir(my $dh, $out) or die "batches.pl: cannot list $out: $!\n";
    for my $f (readdir($dh)) {
        next unless $f =~ /^\Q$target\E_(\d+)\.cpp$/;
        unlink("$out/$f") if $1 >= $k;
    }
    closedir($dh);
}

group_target(@$_) for @jobs;
if (@errors) {
    print STDERR "$_ at file scope: it would reach the next sources of a batch; qualify the names or put it inside the function\n"
        for @errors;
    exit 1;
}
