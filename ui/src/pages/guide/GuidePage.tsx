// GuidePage, first form: reads the guide's path and name from the route and
// shows them with a way back to the guide list; parameters that do not decode
// get a message of their own. Toasts show while this page is open.
import { Flex, Heading, Link, Text } from '@radix-ui/themes';
import { Link as RouteLink, useParams } from 'wouter';
import { decodeRouteParam } from '../../frame/routeParams';
import { routePatterns } from '../../frame/routes';
import { ToastView } from '../../frame/ToastView';

export default function GuidePage() {
  const params = useParams<{ path?: string; name?: string }>();
  const path = decodeRouteParam(params.path ?? '');
  const name = decodeRouteParam(params.name ?? '');

  return (
    <Flex direction="column" height="100%" p="4" gap="3">
      <Link asChild>
        <RouteLink to={routePatterns.docs}>Docs</RouteLink>
      </Link>
      {path === null || name === null ? (
        <Text as="p" size="4" color="gray">
          This guide link is damaged: its path or name could not be read. Go back to the guide list and open the guide
          from there.
        </Text>
      ) : (
        <>
          <Heading as="h1" size="6">
            {name}
          </Heading>
          <Text color="gray">{path}</Text>
        </>
      )}
      <ToastView />
    </Flex>
  );
}
