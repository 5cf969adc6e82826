/*
 * Builds the PostgreSQL script that defines the jet_ functions, operators and aggregates which
 * translated statements call, matching the results of the ones registered on SQLite. Most
 * functions are declared once per argument type, and a number passed where text is expected goes
 * through jet_text first. Shared helpers such as jet_whole, jet_count and jet_moment come before
 * the functions whose SQL bodies call them. jet_first and jet_last keep the picked value in a
 * one-element array, so a picked Null stays apart from the Null state that means no row has been
 * seen yet; an empty group yields Null.
 */
#include "server/jet/JetFunctions.h"

// Jet's functions on PostgreSQL under the names, and with the results, of the ones the server
// registers on SQLite. PostgreSQL's functions are typed, so each has a form per kind of
// argument; a number becomes text as Jet writes it (jet_text).
const char* JetPostgresFunctions()
{
    // Worked values: jet_text(1e20) is whole but not below 1e15, so e = 20 and the mantissa rounds
    // to 1, giving '1E+20'. jet_idiv(7.5, 2) rounds 7.5 to 8 and returns 4, and jet_idiv(-7, 2)
    // gives -3 because bigint division truncates. jet_mod with a divisor of -1 returns 0 without
    // converting a. jet_cat('a', NULL, 'b') is 'ab', and only all-Null parts give Null.
    // jet_left('abc', 1.6) takes 2 characters. jet_val(' 1 2.5d2x') drops the spaces, matches
    // '12.5d2' and reads 1250. jet_moment(2.5) is noon, two days after the base day.
    return R"sql(
CREATE OR REPLACE FUNCTION jet_text(x text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION jet_text(x bigint) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT x::text $$;
-- Whole numbers as integers, others with 15 significant digits, exponents as 1E+20.
CREATE OR REPLACE FUNCTION jet_text(x double precision) RETURNS text
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  e integer;
  m numeric;
BEGIN
  IF x IS NULL THEN RETURN NULL; END IF;
  IF x = trunc(x) AND abs(x) < 1e15 THEN RETURN (x::bigint)::text; END IF;
  IF x::text IN ('NaN', 'Infinity', '-Infinity') THEN RETURN x::text; END IF;
  m := x::numeric; -- rounded to 15 significant digits
  e := floor(log(abs(m)));
  IF e < -5 OR e >= 15 THEN
    m := round(m / (10::numeric ^ e), 14);
    RETURN trim_scale(m)::text || 'E' || CASE WHEN e < 0 THEN '-' ELSE '+' END
           || lpad(abs(e)::text, 2, '0');
  END IF;
  RETURN trim_scale(m)::text;
END $$;

CREATE OR REPLACE FUNCTION jet_cat(VARIADIC parts text[]) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN array_remove(parts, NULL) = '{}' THEN NULL ELSE array_to_string(parts, '') END $$;

-- \ and Mod: the operands rounded to whole numbers, halves to even, within 64 bits.
CREATE OR REPLACE FUNCTION jet_whole(x double precision) RETURNS bigint
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF NOT (round(x) >= -9223372036854775808::double precision
          AND round(x) < 9223372036854775808::double precision) THEN
    RAISE EXCEPTION 'Overflow';
  END IF;
  RETURN round(x)::bigint;
END $$;
CREATE OR REPLACE FUNCTION jet_idiv(a double precision, b double precision) RETURNS bigint
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  IF round(b) = 0 THEN RAISE EXCEPTION 'Division by zero'; END IF;
  IF jet_whole(a) = -9223372036854775808 AND jet_whole(b) = -1 THEN
    RAISE EXCEPTION 'Overflow';
  END IF;
  RETURN jet_whole(a) / jet_whole(b);
END $$;
CREATE OR REPLACE FUNCTION jet_mod(a double precision, b double precision) RETURNS bigint
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
  IF round(b) = 0 THEN RAISE EXCEPTION 'Division by zero'; END IF;
  IF jet_whole(b) = -1 THEN RETURN 0; END IF;
  RETURN mod(jet_whole(a), jet_whole(b));
END $$;
CREATE OR REPLACE FUNCTION jet_pow(a double precision, b double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT power(a, b) $$;

-- Dates are day numbers from 30 December 1899, the time of day as the fraction.
CREATE OR REPLACE FUNCTION jet_now() RETURNS double precision
  LANGUAGE sql STABLE AS $$
  SELECT (extract(epoch FROM date_trunc('milliseconds', localtimestamp)
                             - timestamp '1899-12-30') / 86400)::double precision $$;
CREATE OR REPLACE FUNCTION jet_date() RETURNS double precision
  LANGUAGE sql STABLE AS $$ SELECT (current_date - date '1899-12-30')::double precision $$;
CREATE OR REPLACE FUNCTION jet_time() RETURNS double precision
  LANGUAGE sql STABLE AS $$
  SELECT (extract(epoch FROM date_trunc('milliseconds', localtime)) / 86400)::double precision $$;
CREATE OR REPLACE FUNCTION jet_moment(d double precision) RETURNS timestamp
  LANGUAGE sql IMMUTABLE AS $$
  SELECT timestamp '1899-12-30' + round(d * 86400000) * interval '1 millisecond' $$;
CREATE OR REPLACE FUNCTION jet_year(d double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT extract(year FROM jet_moment(d))::integer $$;
CREATE OR REPLACE FUNCTION jet_month(d double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT extract(month FROM jet_moment(d))::integer $$;
CREATE OR REPLACE FUNCTION jet_day(d double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT extract(day FROM jet_moment(d))::integer $$;
CREATE OR REPLACE FUNCTION jet_hour(d double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT extract(hour FROM jet_moment(d))::integer $$;
CREATE OR REPLACE FUNCTION jet_minute(d double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT extract(minute FROM jet_moment(d))::integer $$;
CREATE OR REPLACE FUNCTION jet_second(d double precision) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT floor(extract(second FROM jet_moment(d)))::integer $$;

CREATE OR REPLACE FUNCTION jet_nz(x anycompatible, y anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(x, y) $$;
CREATE OR REPLACE FUNCTION jet_nz(x text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(x, '') $$;
CREATE OR REPLACE FUNCTION jet_nz(x smallint) RETURNS smallint
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(x, 0) $$;
CREATE OR REPLACE FUNCTION jet_nz(x integer) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(x, 0) $$;
CREATE OR REPLACE FUNCTION jet_nz(x bigint) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(x, 0) $$;
CREATE OR REPLACE FUNCTION jet_nz(x double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT coalesce(x, 0) $$;

CREATE OR REPLACE FUNCTION jet_ucase(x text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT upper(x) $$;
CREATE OR REPLACE FUNCTION jet_ucase(x double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT jet_text(x) $$;
CREATE OR REPLACE FUNCTION jet_lcase(x text) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT lower(x) $$;
CREATE OR REPLACE FUNCTION jet_lcase(x double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT jet_text(x) $$;
CREATE OR REPLACE FUNCTION jet_len(x text) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT length(x)::bigint $$;
CREATE OR REPLACE FUNCTION jet_len(x double precision) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT length(jet_text(x))::bigint $$;

-- Left, Right and Mid: Null text gives Null, a negative length is an error.
CREATE OR REPLACE FUNCTION jet_count(n double precision, lowest integer) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF n IS NULL OR n < lowest THEN RAISE EXCEPTION 'Invalid procedure call or argument'; END IF;
  RETURN round(n)::integer;
END $$;
CREATE OR REPLACE FUNCTION jet_left(s text, n double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN s IS NULL THEN NULL ELSE left(s, jet_count(n, 0)) END $$;
CREATE OR REPLACE FUNCTION jet_left(s double precision, n double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT jet_left(jet_text(s), n) $$;
CREATE OR REPLACE FUNCTION jet_right(s text, n double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN s IS NULL THEN NULL ELSE right(s, jet_count(n, 0)) END $$;
CREATE OR REPLACE FUNCTION jet_right(s double precision, n double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT jet_right(jet_text(s), n) $$;
CREATE OR REPLACE FUNCTION jet_mid(s text, start double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN s IS NULL THEN NULL ELSE substr(s, jet_count(start, 1)) END $$;
CREATE OR REPLACE FUNCTION jet_mid(s text, start double precision, n double precision)
  RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN s IS NULL THEN NULL ELSE substr(s, jet_count(start, 1), jet_count(n, 0)) END $$;
CREATE OR REPLACE FUNCTION jet_mid(s double precision, start double precision) RETURNS text
  LANGUAGE sql IMMUTABLE AS $$ SELECT jet_mid(jet_text(s), start) $$;
CREATE OR REPLACE FUNCTION jet_mid(s double precision, start double precision,
                                   n double precision)
  RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT jet_mid(jet_text(s), start, n) $$;

-- Val reads the number at the start of a text, spaces ignored; 0 when there is none.
CREATE OR REPLACE FUNCTION jet_val(s text) RETURNS double precision
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  m text;
BEGIN
  IF s IS NULL THEN RAISE EXCEPTION 'Invalid use of Null'; END IF;
  m := substring(regexp_replace(s, '\s', '', 'g')
                 FROM '^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eEdD][+-]?\d+)?');
  IF m IS NULL THEN RETURN 0; END IF;
  RETURN translate(m, 'dD', 'ee')::double precision;
END $$;
CREATE OR REPLACE FUNCTION jet_val(x double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;

CREATE OR REPLACE FUNCTION jet_int(x bigint) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION jet_int(x double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT floor(x) $$;
CREATE OR REPLACE FUNCTION jet_fix(x bigint) RETURNS bigint
  LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION jet_fix(x double precision) RETURNS double precision
  LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(x) $$;

-- SQLite's own IIf, its condition true when not 0.
CREATE OR REPLACE FUNCTION iif(c boolean, a anycompatible, b anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN c THEN a ELSE b END $$;
CREATE OR REPLACE FUNCTION iif(c double precision, a anycompatible, b anycompatible)
  RETURNS anycompatible LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN c <> 0 THEN a ELSE b END $$;

-- A whole number compared with text: SQLite reads the text as a number (the job tables keep
-- invoice numbers as text, the invoice tables as numbers).
CREATE OR REPLACE FUNCTION jet_same(n bigint, t citext) RETURNS boolean
  LANGUAGE sql IMMUTABLE AS $$ SELECT t = n::text $$;
CREATE OR REPLACE FUNCTION jet_same(t citext, n bigint) RETURNS boolean
  LANGUAGE sql IMMUTABLE AS $$ SELECT t = n::text $$;
CREATE OR REPLACE FUNCTION jet_differ(n bigint, t citext) RETURNS boolean
  LANGUAGE sql IMMUTABLE AS $$ SELECT t <> n::text $$;
CREATE OR REPLACE FUNCTION jet_differ(t citext, n bigint) RETURNS boolean
  LANGUAGE sql IMMUTABLE AS $$ SELECT t <> n::text $$;
CREATE OPERATOR = (LEFTARG = bigint, RIGHTARG = citext, FUNCTION = jet_same, COMMUTATOR = =,
                   NEGATOR = <>);
CREATE OPERATOR = (LEFTARG = citext, RIGHTARG = bigint, FUNCTION = jet_same, COMMUTATOR = =,
                   NEGATOR = <>);
CREATE OPERATOR <> (LEFTARG = bigint, RIGHTARG = citext, FUNCTION = jet_differ,
                    COMMUTATOR = <>, NEGATOR = =);
CREATE OPERATOR <> (LEFTARG = citext, RIGHTARG = bigint, FUNCTION = jet_differ,
                    COMMUTATOR = <>, NEGATOR = =);

-- First and Last: the value of the first or last row of the group, Null included.
CREATE OR REPLACE FUNCTION jet_first_step(picked anyarray, x anyelement) RETURNS anyarray
  LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN picked IS NULL THEN ARRAY[x] ELSE picked END $$;
CREATE OR REPLACE FUNCTION jet_last_step(picked anyarray, x anyelement) RETURNS anyarray
  LANGUAGE sql IMMUTABLE AS $$ SELECT ARRAY[x] $$;
CREATE OR REPLACE FUNCTION jet_picked(picked anyarray) RETURNS anyelement
  LANGUAGE sql IMMUTABLE AS $$ SELECT picked[1] $$;
CREATE OR REPLACE AGGREGATE jet_first(anyelement)
  (SFUNC = jet_first_step, STYPE = anyarray, FINALFUNC = jet_picked);
CREATE OR REPLACE AGGREGATE jet_last(anyelement)
  (SFUNC = jet_last_step, STYPE = anyarray, FINALFUNC = jet_picked);
)sql";
}
